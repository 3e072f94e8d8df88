/*
 * Paints the link status as a rounded pill and opens the connection panel when clicked. The
 * constructor and the source's changed signal both lead to refresh(), which takes one snapshot of
 * the inputs, stores the status and count, adds or removes the spinner child and asks for a new
 * size and a repaint. contentWidth() and paintEvent() walk the same row of icon slot, title and
 * optional badge, so a spacing changed in one must be changed in the other. Positions are computed
 * from the start edge and mirrored for right-to-left layouts.
 */
#include "ui/widgets/connectivity_chip.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "async/detached_task.h"
#include "ui/localization.h"
#include "ui/tillora_type.h"
#include "ui/widgets/connection_status_panel.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kMarginX = 2;
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 5;
constexpr int kIconSize = 15;
// Smaller than the icon slot it stands in: placeSpinner() centres it with (15 - 13) / 2 = 1 pixel
// on each side.
constexpr int kSpinnerSize = 13;
constexpr int kGap = 6;
constexpr int kBadgePaddingX = 6;
constexpr int kBadgePaddingY = 1;
// Height of the widget, not of the pill: the pill is drawn centred in it, and the space above and
// below still takes clicks.
constexpr int kTouchHeight = 44;

// Both arguments are taken by value, so the coroutine holds its own share of the source, and its
// QPointer turns null if the chip is destroyed.
QCoro::Task<> openPanel(std::shared_ptr<ConnectionSource> source, QPointer<QWidget> context)
{
    if (!context)
        co_return;
    co_await showConnectionStatusPanel(std::move(source), context);
}

}  // namespace

ConnectivityChip::ConnectivityChip(state::Container& container, QWidget* parent)
    : QAbstractButton(parent), source_(std::make_shared<ConnectionSource>(container)), spinner_(nullptr)
{
    setObjectName(QStringLiteral("connectivity_chip"));
    setCursor(Qt::PointingHandCursor);
    // Only the Tab key gives focus; a mouse click opens the panel without moving the focus here.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(source_.get(), &ConnectionSource::changed, this, &ConnectivityChip::refresh);
    connect(this, &QAbstractButton::clicked, this, [this] {
        runDetached(openPanel(source_, QPointer<QWidget>(this)), QStringLiteral("connection-panel"));
    });
    // Without this first call status_ would stay at its default until the source signals. It comes
    // after spinner_ is set to null, which refresh() tests.
    refresh();
}

QFont ConnectivityChip::titleFont() const
{
    return TilloraType::brand(12.5, {.weight = 500}).font(font());
}

QFont ConnectivityChip::badgeFont() const
{
    return TilloraType::brand(11, {.weight = 600}).font(font());
}

void ConnectivityChip::refresh()
{
    const ConnectionInputs inputs = source_->inputs();
    status_ = inputs.status(l10nOf(this));
    // A negative count becomes 0, which contentWidth() and paintEvent() take to mean no badge.
    pending_ = qMax<qint64>(0, inputs.pending);
    const bool syncing = status_.link == Link::syncing;
    // The spinner is made on entering the syncing state and kept through further refreshes in it,
    // so its animation does not restart with each change.
    if (syncing && !spinner_) {
        spinner_ = new ProgressRing(toneColors(status_.tone).foreground, kSpinnerSize, 2.0, this);
        // A child created after its parent is on screen stays hidden until it is shown explicitly.
        spinner_->show();
    } else if (!syncing && spinner_) {
        delete spinner_;
        // The null pointer also tells paintEvent() to draw the icon again.
        spinner_ = nullptr;
    }
    setAccessibleName(l10nOf(this).t(QStringLiteral("Connection status")) + QStringLiteral(": ") + status_.title);
    setToolTip(status_.detail);
    updateGeometry();
    // Needed even if the size stays the same, since then no resizeEvent() would place a new
    // spinner.
    placeSpinner();
    update();
}

double ConnectivityChip::contentWidth() const
{
    // The icon slot counts while the spinner replaces it, so the width does not jump when syncing
    // starts. A count of 12 adds 6 + 12 pixels and the width of its digits.
    double width = kIconSize + kGap + QFontMetricsF(titleFont()).horizontalAdvance(status_.title);
    if (pending_ > 0)
        width += kGap + kBadgePaddingX * 2 + QFontMetricsF(badgeFont()).horizontalAdvance(QString::number(pending_));
    return width;
}

QSize ConnectivityChip::sizeHint() const
{
    // Rounded up so that the title is not squeezed: a content width of 80.3 gives 81 + 24 = 105.
    return QSize(qCeil(contentWidth()) + (kPaddingX + kMarginX) * 2, kTouchHeight);
}

void ConnectivityChip::placeSpinner()
{
    if (!spinner_)
        return;
    const int x = kMarginX + kPaddingX + (kIconSize - kSpinnerSize) / 2;
    // The slot puts x at 2 + 10 + 1 = 13; in a right-to-left chip 120 wide the left edge becomes
    // 120 - 13 - 13 = 94.
    const int left = layoutDirection() == Qt::RightToLeft ? width() - x - kSpinnerSize : x;
    spinner_->move(left, (height() - kSpinnerSize) / 2);
}

void ConnectivityChip::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeSpinner();
}

void ConnectivityChip::focusInEvent(QFocusEvent* event)
{
    // Focus that comes back for another reason, such as the window becoming active again, draws no
    // ring.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ConnectivityChip::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void ConnectivityChip::changeEvent(QEvent* event)
{
    // The title is translated and the spinner's position depends on the direction, so both events
    // need the whole refresh.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
    QAbstractButton::changeEvent(event);
}

void ConnectivityChip::paintEvent(QPaintEvent*)
{
    const TiloToneColors colors = toneColors(status_.tone);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Turns a distance from the start edge into a left edge: x = 12 and w = 15 in a width of 120
    // give 93 when right to left.
    const auto place = [&](double x, double w) { return rtl ? width() - x - w : x; };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    const double pillHeight = qMax<double>(kIconSize, titleMetrics.height()) + kPaddingY * 2;
    const QRectF pill(kMarginX, (height() - pillHeight) / 2.0, width() - kMarginX * 2, pillHeight);
    QPainterPath path;
    path.addRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    QColor fill = colors.background;
    if (isDown())
        fill = fill.darker(106);
    painter.fillPath(path, fill);
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(colors.foreground, 1.5));
        painter.drawPath(path);
    }

    const double midY = height() / 2.0;
    double x = kMarginX + kPaddingX;
    if (!spinner_) {
        painter.drawPixmap(QPointF(place(x, kIconSize), midY - kIconSize / 2.0),
                           tintedIcon(assetIcon(status_.icon), kIconSize, colors.foreground, devicePixelRatioF()));
    }
    // Advances past the slot whether the icon was drawn or the spinner stands there, so the title
    // keeps its place.
    x += kIconSize + kGap;

    const double titleWidth = titleMetrics.horizontalAdvance(status_.title);
    painter.setFont(title);
    painter.setPen(colors.foreground);
    // The spare pixel keeps rounding from making the rectangle narrower than the text.
    painter.drawText(QRectF(place(x, titleWidth + 1), pill.top(), titleWidth + 1, pill.height()), Qt::AlignCenter,
                     status_.title);
    x += titleWidth;

    if (pending_ > 0) {
        x += kGap;
        const QFont badge = badgeFont();
        const QFontMetricsF badgeMetrics(badge);
        const QString count = QString::number(pending_);
        const double badgeWidth = badgeMetrics.horizontalAdvance(count) + kBadgePaddingX * 2;
        const double badgeHeight = badgeMetrics.height() + kBadgePaddingY * 2;
        const QRectF box(place(x, badgeWidth), midY - badgeHeight / 2, badgeWidth, badgeHeight);
        QPainterPath badgePath;
        badgePath.addRoundedRect(box, 10, 10);
        painter.fillPath(badgePath, colors.foreground);
        painter.setFont(badge);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, count);
    }
}

}  // namespace tillora
