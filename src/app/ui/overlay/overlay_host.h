#pragma once

#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_panel.h"

namespace tillora {

class OverlayScrim;
class OverlayTopLayer;

// Which stack an overlay joins. Page overlays lie above the page; the top
// layer (setTopContent) lies above all of them; top overlays above that, for
// dialogs opened from the top layer's own content.
enum class OverlayLayer { page, top };

struct OverlayOptions {
    OverlayPlacement placement = OverlayPlacement::center;
    // A click on the barrier ends the overlay without a result.
    bool dismissible = true;
    OverlayLayer layer = OverlayLayer::page;
    // Escape ends it without a result: every dialog and sheet has a way out
    // (Close, Cancel), Escape is its key, whatever a click outside does.
    bool closesOnEscape = true;
};

// What a test script answers for an overlay about to open.
class OverlayAnswer {
public:
    static OverlayAnswer show();     // let it open as usual (to be driven by clicks)
    static OverlayAnswer dismiss();  // end it at once without a result
    template <class T>
    static OverlayAnswer with(T value)  // end it at once with `value` (the overlay's T)
    {
        OverlayAnswer answer;
        answer.opens_ = false;
        answer.value_ = std::any(std::move(value));
        return answer;
    }

    bool opens() const { return opens_; }
    const std::any& value() const { return value_; }

private:
    bool opens_ = true;
    std::any value_;
};

// Everything drawn over the page inside the main window: dialogs, sheets
// and laid-over pages whose result the opener co_awaits; the top layer for
// content that must stay above any dialog (the incoming-call card); and the
// one notice area above all of it. Nothing here opens a window of its own.
//
//   auto* dialog = new LanguageDialog(current);      // an Overlay<QString>
//   std::optional<QString> code = co_await host.showDialog(dialog);
//   if (!self) co_return;                            // the opener's own QPointer
//   if (code) ...                                    // nullopt: dismissed
//
// The host takes the panel, shows it on its layer with a barrier, keeps
// keyboard focus (Tab included) inside the topmost overlay, and when the
// panel ends gives its result to the opener on the next turn of the event
// loop and deletes the panel. Ending the host ends every open overlay
// without a result. Page shortcuts should use Qt::WidgetWithChildrenShortcut
// on the page so that they stay silent while an overlay holds the focus.
//
// Tests answer overlays without drawing them through setScript, or let them
// open and drive them: openPanels(), topPanel() and the opened signal find them.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    using Script = std::function<OverlayAnswer(OverlayPanel& panel)>;

    explicit OverlayHost(QWidget* parent = nullptr);
    ~OverlayHost() override;

    // The content under every overlay; the host owns it and deletes the one it replaces.
    void setPage(QWidget* page);
    QWidget* page() const { return page_; }

    template <class T>
    QCoro::Task<std::optional<T>> showDialog(Overlay<T>* panel, OverlayOptions options = {})
    {
        options.placement = OverlayPlacement::center;
        return typed<T>(open(panel, options));
    }
    template <class T>
    QCoro::Task<std::optional<T>> showSheet(Overlay<T>* panel, OverlayOptions options = {})
    {
        options.placement = OverlayPlacement::bottom;
        return typed<T>(open(panel, options));
    }
    // A full page over everything below it on its layer; by default it ends
    // only from inside (no barrier to click, Escape left to the page).
    template <class T>
    QCoro::Task<std::optional<T>> showPage(Overlay<T>* panel,
        OverlayOptions options = {.dismissible = false, .closesOnEscape = false})
    {
        options.placement = OverlayPlacement::fill;
        return typed<T>(open(panel, options));
    }
    // The untyped form: the panel's result as std::any, empty when dismissed.
    QCoro::Task<std::any> open(OverlayPanel* panel, OverlayOptions options);

    // The top layer: `content` fills the host above every page overlay and
    // takes the keyboard while shown; nullptr takes it away. The host owns it
    // and deletes the one it replaces.
    void setTopContent(QWidget* content);
    QWidget* topContent() const;

    NoticeHost* notices() const { return notices_; }

    // Open overlays from the bottom of the stack to the top, as drawn.
    std::vector<OverlayPanel*> openPanels() const;
    // The overlay drawn highest, or nullptr.
    OverlayPanel* topPanel() const;

    void setScript(Script script) { script_ = std::move(script); }

signals:
    void opened(tillora::OverlayPanel* panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Outcome {
        std::any value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    struct Entry {
        QPointer<OverlayScrim> scrim;
        OverlayPanel* panel = nullptr;
        OverlayLayer layer = OverlayLayer::page;
        std::shared_ptr<Outcome> outcome;
        QPointer<QWidget> focusBefore;
    };
    struct OutcomeAwaiter {
        std::shared_ptr<Outcome> outcome;
        bool await_ready() const { return outcome->done; }
        void await_suspend(std::coroutine_handle<> waiter) { outcome->waiter = waiter; }
        std::any await_resume() { return std::move(outcome->value); }
    };

    static QCoro::Task<std::any> awaitOutcome(std::shared_ptr<Outcome> outcome);
    template <class T>
    static QCoro::Task<std::optional<T>> typed(QCoro::Task<std::any> answer)
    {
        std::any value = co_await std::move(answer);
        if (!value.has_value())
            co_return std::nullopt;
        co_return std::any_cast<T>(std::move(value));
    }
    static void complete(const std::shared_ptr<Outcome>& outcome, std::any value);

    void close(OverlayPanel* panel, bool destroyed);
    void restack();
    // The widget that holds the keyboard now: the topmost overlay or the top layer.
    QWidget* modalTop() const;
    void focusInto(QWidget* area);
    void returnFocus(QWidget* before);

    QPointer<QWidget> page_;
    OverlayTopLayer* topLayer_;
    NoticeHost* notices_;
    std::vector<Entry> entries_;
    QPointer<QWidget> focusBeforeTop_;
    Script script_;
};

}  // namespace tillora
