#pragma once

#include <optional>

#include <QWidget>

#include "async/clock.h"
#include "data/notice.h"

class QLabel;
class QPushButton;

namespace tillora {

// The one floating-notice area of the main window: a notice floats at the
// bottom centre above the page, every dialog and the top layer, in its
// tone's colour, and goes after its duration (on the current Clock). A new
// notice replaces the one showing, so the latest news is never queued behind
// a stale one. The layer lets every mouse event through to what lies below,
// except on a notice with an action: its button runs the action, and a tap
// elsewhere on it takes it away.
class NoticeHost : public QWidget, public NoticeArea {
    Q_OBJECT
public:
    explicit NoticeHost(QWidget* parent = nullptr);

    void showNotice(Notice notice) override;
    void clearNotices() override;

    // The notice showing now, if any.
    const std::optional<Notice>& current() const { return current_; }
    // The drawn notice (object name "app_notice"); hidden while none shows.
    QLabel* bubble() const;
    // The drawn action button (object name "app_notice_action"); hidden
    // while the notice has none.
    QPushButton* actionButton() const { return action_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBubble();
    void runAction();

    class Bubble;
    Bubble* bubble_;
    QPushButton* action_;
    std::optional<Notice> current_;
    Timer expiry_;
};

}  // namespace tillora
