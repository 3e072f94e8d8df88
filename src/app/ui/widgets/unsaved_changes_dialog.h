#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include <qcoro/qcorotask.h>

#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;

namespace tillora {

// What the user answered when leaving an editor with unsaved edits. No
// answer (Cancel, a click beside the dialog, Escape) means: stay.
enum class UnsavedDecision {
    save,     // save the edits, then leave
    discard,  // leave without saving
};

// The one leave question of every editor: Cancel, "Discard changes" and
// "Save changes", in that order at the end of the row. It saves and closes
// nothing but itself; the editor acts on the answer.
class UnsavedChangesDialog : public Overlay<UnsavedDecision> {
    Q_OBJECT
public:
    explicit UnsavedChangesDialog(QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* discardButton() const { return discard_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* title_;
    QLabel* body_;
    QPushButton* cancel_;
    QPushButton* discard_;
    QPushButton* save_;
};

// Asks on the overlay host that holds `context` (the root one when none
// does). Gives nothing for Cancel or a dismissal, and also when there is no
// host to ask on: it never fails on its own account.
QCoro::Task<std::optional<UnsavedDecision>> showUnsavedChangesDialog(QWidget* context);

// The leave question of one editor page, as an editor asks it: one at a
// time (a second leave request while it is open does nothing); the answer
// reaches the page only while the page is still shown, and the question
// counts as open until the page has acted on it, however that ends.
class LeaveQuestion {
public:
    // What the page does with a save or discard answer: a plain function
    // giving a coroutine's task, not a coroutine lambda.
    using Act = std::function<QCoro::Task<>(UnsavedDecision)>;

    bool isOpen() const { return *open_; }
    QCoro::Task<> ask(OverlayPanel* page, Act act) const;
    // A back request on `page`: it ends at once when clean; when dirty the
    // question is asked (its task detached under `tag`).
    void leave(OverlayPanel* page, bool dirty, Act act, const QString& tag) const;

private:
    static QCoro::Task<> run(std::shared_ptr<bool> open, QPointer<OverlayPanel> page, Act act);

    // Shared with a question still open when the page goes.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(false);
};

// What an editor page usually does with the answer: "Discard changes" ends
// it without a result, "Save changes" runs its submit(), which ends it only
// when the save succeeds.
template <class Page>
QCoro::Task<> discardOrSave(QPointer<Page> page, UnsavedDecision decision)
{
    if (!page)
        co_return;
    if (decision == UnsavedDecision::discard) {
        page->dismiss();
        co_return;
    }
    QCoro::Task<> saving = page->submit();
    co_await std::move(saving);
}

}  // namespace tillora
