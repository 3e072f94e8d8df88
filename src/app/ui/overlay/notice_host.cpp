/*
 * Draws one notice at the bottom of its area and takes it away by timer, tap or action button.
 * showNotice() stores the notice, places the bubble and picks how it ends; the other ways out all
 * go through clearNotices(), which returns the layer to its idle, click-through state. current_
 * drives the layout, so it has to be set before placeBubble() runs.
 */
#include "ui/overlay/notice_host.h"

#include <algorithm>
#include <functional>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>

namespace tillora {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
constexpr int kMinWidth = 280;
constexpr qreal kRadius = 12;
}  // namespace

// A label on a rounded ground of the tone's colour.
class NoticeHost::Bubble : public QLabel {
public:
    std::function<void()> onTap;

    explicit Bubble(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("app_notice"));
        setWordWrap(true);
        setContentsMargins(16, 14, 16, 14);
        setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        setPalette(colours);
    }

    void setGround(QColor colour)
    {
        ground_ = colour;
        update();
    }
    QColor ground() const { return ground_; }
    void setInk(QColor colour)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, colour);
        setPalette(colours);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must still be over the bubble, so pressing and then dragging off cancels the
        // tap.
        if (onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap();
    }
    void paintEvent(QPaintEvent* event) override
    {
        {
            // This painter must end before QLabel's own paint handler opens another on the same
            // widget, hence the inner block.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
            painter.fillPath(path, ground_);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor ground_;
};

NoticeHost::NoticeHost(QWidget* parent) : QWidget(parent), bubble_(new Bubble(this)), action_(new QPushButton(this))
{
    setObjectName(QStringLiteral("notice_host"));
    // The attribute covers the children too, so without an action neither the bubble nor the
    // button gets a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    bubble_->hide();
    bubble_->onTap = [this] { clearNotices(); };
    action_->setObjectName(QStringLiteral("app_notice_action"));
    action_->setProperty("variant", QStringLiteral("text"));
    // A click on the button leaves the keyboard focus with the control that had it.
    action_->setFocusPolicy(Qt::NoFocus);
    action_->setCursor(Qt::PointingHandCursor);
    action_->setStyleSheet(QStringLiteral("QPushButton { color: #AEB7FF; min-height: 36px; }"));
    action_->hide();
    connect(action_, &QPushButton::clicked, this, &NoticeHost::runAction);
}

QLabel* NoticeHost::bubble() const
{
    return bubble_;
}

void NoticeHost::showNotice(Notice notice)
{
    bubble_->setText(notice.text);
    bubble_->setGround(QColor::fromRgba(noticeColor(notice.tone)));
    // Dark text on the pending amber, white on every other ground.
    bubble_->setInk(notice.tone == NoticeTone::pending ? QColor(0x0E, 0x10, 0x30) : QColor(Qt::white));
    // Read before the notice is moved into current_ below.
    const auto duration = notice.duration;
    const bool withAction = notice.action.has_value();
    action_->setText(withAction ? notice.action->label : QString());
    current_ = std::move(notice);
    // Only a notice with an action takes clicks, and only on itself.
    setAttribute(Qt::WA_TransparentForMouseEvents, !withAction);
    placeBubble();
    bubble_->show();
    bubble_->raise();
    action_->setVisible(withAction);
    action_->raise();
    // A notice with an action stays until it is tapped, run or replaced; stopping the timer keeps
    // the previous notice's expiry from removing it.
    if (withAction)
        expiry_.stop();
    else
        expiry_.start(duration, [this] { clearNotices(); });
}

void NoticeHost::clearNotices()
{
    expiry_.stop();
    current_.reset();
    bubble_->hide();
    action_->hide();
    clearMask();
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void NoticeHost::runAction()
{
    if (!current_ || !current_->action)
        return;
    // Taken away first: the action may show a notice of its own.
    const std::function<void()> run = current_->action->run;
    // `run` has to be a copy, because this resets current_ and destroys the stored action with it.
    clearNotices();
    if (run)
        run();
}

void NoticeHost::resizeEvent(QResizeEvent*)
{
    placeBubble();
}

void NoticeHost::placeBubble()
{
    const bool withAction = current_ && current_->action;
    // The action button sits inside the bubble at its reading end.
    const int actionWidth = withAction ? action_->sizeHint().width() + 8 : 0;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Text keeps clear of the button: with a button 80 wide, actionWidth is 88 and the margin on
    // that side 104.
    bubble_->setContentsMargins(rightToLeft ? 16 + actionWidth : 16, 14, rightToLeft ? 16 : 16 + actionWidth, 14);
    const int room = std::max(0, width() - 2 * kMargin);
    const int wanted = std::clamp(bubble_->sizeHint().width(), kMinWidth, kMaxWidth);
    // The room wins over the minimum: a host 1000 wide limits a hint of 700 to 560, while a host
    // 300 wide leaves only 268, below kMinWidth.
    const int bubbleWidth = std::min(room, wanted);
    const int bubbleHeight = std::min(std::max(bubble_->heightForWidth(bubbleWidth), withAction ? 52 : 0),
                                      std::max(0, height() - 2 * kMargin));
    // In a 1000 by 700 host, a 560 by 52 bubble lands at x 220, y 632.
    const QRect box((width() - bubbleWidth) / 2, height() - kMargin - bubbleHeight, bubbleWidth, bubbleHeight);
    bubble_->setGeometry(box);
    if (!withAction)
        return;
    const QSize button = action_->sizeHint();
    // QRect::right() is the last pixel inside, hence the + 1: with left 220, width 560 and a
    // button 80 wide, x is 692 and 8 pixels stay free after the button.
    const int x = rightToLeft ? box.left() + 8 : box.right() - 8 - button.width() + 1;
    action_->setGeometry(x, box.top() + (box.height() - button.height()) / 2, button.width(), button.height());
    // The host takes mouse events now, so it is cut down to the bubble's rectangle and clicks
    // elsewhere still reach what lies below.
    setMask(QRegion(box));
}

}  // namespace tillora
