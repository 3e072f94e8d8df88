#include "ui/overlay/notice_host.h"

#include <algorithm>

#include <QLabel>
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

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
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

NoticeHost::NoticeHost(QWidget* parent) : QWidget(parent), bubble_(new Bubble(this))
{
    setObjectName(QStringLiteral("notice_host"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    bubble_->hide();
}

QLabel* NoticeHost::bubble() const
{
    return bubble_;
}

void NoticeHost::showNotice(Notice notice)
{
    bubble_->setText(notice.text);
    bubble_->setGround(QColor::fromRgba(noticeColor(notice.tone)));
    const auto duration = notice.duration;
    current_ = std::move(notice);
    placeBubble();
    bubble_->show();
    bubble_->raise();
    expiry_.start(duration, [this] { clearNotices(); });
}

void NoticeHost::clearNotices()
{
    expiry_.stop();
    current_.reset();
    bubble_->hide();
}

void NoticeHost::resizeEvent(QResizeEvent*)
{
    placeBubble();
}

void NoticeHost::placeBubble()
{
    const int room = std::max(0, width() - 2 * kMargin);
    const int wanted = std::clamp(bubble_->sizeHint().width(), kMinWidth, kMaxWidth);
    const int bubbleWidth = std::min(room, wanted);
    const int bubbleHeight = std::min(bubble_->heightForWidth(bubbleWidth), std::max(0, height() - 2 * kMargin));
    bubble_->setGeometry((width() - bubbleWidth) / 2, height() - kMargin - bubbleHeight, bubbleWidth, bubbleHeight);
}

}  // namespace tillora
