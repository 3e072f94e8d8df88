#pragma once

#include <any>
#include <utility>

#include <QColor>
#include <QWidget>

namespace tillora {

// How an overlay sits in the window.
enum class OverlayPlacement {
    center,  // a dialog: centred, at its size hint, kept inside the window's margins
    bottom,  // a sheet: along the bottom edge, at most 640 wide, top corners rounded
    fill,    // a full page laid over everything below it (square corners, no barrier)
};

// The base of every dialog, sheet and laid-over page. It draws its own
// surface (white; rounded as its placement asks) under whatever the subclass
// puts in it, and it ends exactly once: with a result (Overlay<T>::accept)
// or without one (dismiss). The host deletes it soon after it ends.
class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPanel(QWidget* parent = nullptr);

    // Ends the overlay without a result: the opener gets std::nullopt.
    void dismiss();
    // A click beside the overlay or Escape, as its options allow: by default
    // it dismisses; a panel that guards its edits asks first.
    virtual void requestDismiss() { dismiss(); }
    // Whether a click on the barrier or Escape may end it now, where its
    // options allow them at all. A panel whose work must be seen through (a
    // request the cloud may accept) says no for that time; its own buttons
    // and the host's ending are not asked.
    virtual bool mayDismiss() const { return true; }
    bool isFinished() const { return finished_; }

    OverlayPlacement placement() const { return placement_; }
    void setSurfaceColor(QColor color);
    QColor surfaceColor() const { return surface_; }

signals:
    // Emitted once, when the overlay has ended.
    void finished();

protected:
    // Ends the overlay with `value` (which Overlay<T> types); a second end is ignored.
    void finishWith(std::any value);
    void paintEvent(QPaintEvent* event) override;

private:
    friend class OverlayHost;
    friend class OverlayScrim;

    std::any result_;
    bool finished_ = false;
    OverlayPlacement placement_ = OverlayPlacement::center;
    QColor surface_ = Qt::white;
};

// A panel that ends with a value of type T:
//   class LanguageDialog : public Overlay<QString> { ... accept(code); ... };
template <class T>
class Overlay : public OverlayPanel {
public:
    using Result = T;
    using OverlayPanel::OverlayPanel;

    void accept(T value) { finishWith(std::any(std::move(value))); }
};

}  // namespace tillora
