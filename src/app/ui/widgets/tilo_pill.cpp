/*
 * Draws a selectable pill whose look fades between unselected and selected. The button's check
 * state says what is selected, while selection_ says how far the fade has come, and painting uses
 * only the latter. A tap runs onTap_ and leaves the check state alone, since nextCheckState is
 * empty; the look changes once the owner calls setSelected. Measuring, eliding and painting share
 * the same font, icon size and paddings, which must stay in step.
 */
#include "ui/widgets/tilo_pill.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kRadius = 12;
constexpr int kIconSize = 18;
constexpr int kGap = 8;
constexpr int kPaddingX = 16;

}  // namespace

TiloPill::TiloPill(const QString& label, bool selected, std::function<void()> onTap, const QIcon& icon, int height,
    QWidget* parent)
    : QAbstractButton(parent),
      onTap_(std::move(onTap)),
      height_(height),
      selection_(selected ? 1.0 : 0.0),
      animation_(new QVariantAnimation(this))
{
    setText(label);
    setIcon(icon);
    // Checkable so that screen readers announce the selection; the check
    // state changes only through setSelected.
    setCheckable(true);
    // Set together with selection_, so the pill starts in its final look without a fade.
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    animation_->setDuration(200);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        selection_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_)
            onTap_();
    });
}

void TiloPill::setSelected(bool selected)
{
    // A repeated call with the same value must not restart a running fade.
    if (selected == isChecked())
        return;
    setChecked(selected);
    animation_->stop();
    // Starts from the current look: a fade reversed at 0.4 runs from 0.4 back to 0 without a jump.
    animation_->setStartValue(selection_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

QFont TiloPill::labelFont() const
{
    return TilloraType::brand(14, {.weight = 500}).font(font());
}

int TiloPill::contentWidth(const QString& text) const
{
    const int iconPart = icon().isNull() ? 0 : kIconSize + kGap;
    // Rounded up: eliding measures a little wider than the plain advance.
    return iconPart + qCeil(QFontMetricsF(labelFont()).horizontalAdvance(text)) + 1;
}

QSize TiloPill::sizeHint() const
{
    // A label 60 wide without an icon needs 60 + 1 + 32 = 93.
    return QSize(qMax(height_, contentWidth(text()) + kPaddingX * 2), qMax(44, height_));
}

QSize TiloPill::minimumSizeHint() const
{
    // Room for the ellipsis is enough to shrink to, and qMin keeps a label shorter than that from
    // asking for more than its hint. Neither side goes below 44.
    return QSize(qMax(44, qMin(sizeHint().width(), contentWidth(QStringLiteral("…")) + kPaddingX * 2)),
        qMax(44, height_));
}

QString TiloPill::shownLabel() const
{
    const int iconPart = icon().isNull() ? 0 : kIconSize + kGap;
    const int available = width() - kPaddingX * 2 - iconPart;
    // A pill narrower than its paddings would give a negative width, so it is held at 0.
    return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, qMax(0, available));
}

void TiloPill::setIdleIconColor(QColor color)
{
    idleIconColor_ = color;
    update();
}

void TiloPill::paintEvent(QPaintEvent*)
{
    // One value drives the blends below, so surface, border and text change together.
    const double t = selection_;
    const QColor surface = colors::mix(colors::color(colors::white), colors::color(colors::ink), t);
    const QColor border = colors::mix(colors::color(colors::outlineVariant), colors::color(colors::ink), t);
    const QColor foreground = colors::mix(colors::color(colors::ink), colors::color(colors::white), t);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QPainterPath shape;
    // A 1-wide stroke lies half on each side of its path; the half-pixel inset keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, surface);
    // The pressed look is a thin veil of the text colour, 30 of 255 in alpha, so it shows on light
    // and dark surfaces.
    if (isDown())
        painter.fillPath(shape, QColor(foreground.red(), foreground.green(), foreground.blue(), 30));
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(colors::color(colors::primary), 2));
        // The 2-wide ring, inset by 1.5, covers 0.5 to 2.5 from the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1, kRadius - 1);
    }
    // Set after the outlines, because the clip would cut off the outer half of the border.
    painter.setClipPath(shape);

    const QString label = shownLabel();
    const int iconPart = icon().isNull() ? 0 : kIconSize + kGap;
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(label);
    const int rowWidth = iconPart + labelWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The row is centred; its start follows the reading direction.
    const int rowStart = (width() - rowWidth) / 2;
    // x is the leading edge of what is drawn next: the left edge, or the right one in
    // right-to-left. At width 200 with a 74-wide label the row is 100 wide and starts at 50. Left
    // to right, the icon is at 50 and the label at 76; right to left, the icon is at 132 and the
    // label at 50.
    int x = rtl ? rowStart + rowWidth : rowStart;
    if (!icon().isNull()) {
        const int iconX = rtl ? x - kIconSize : x;
        painter.drawPixmap(QPoint(iconX, (height() - kIconSize) / 2),
            tintedIcon(icon(), kIconSize,
                idleIconColor_ ? colors::mix(*idleIconColor_, colors::color(colors::white), t) : foreground,
                devicePixelRatioF()));
        x = rtl ? x - iconPart : x + iconPart;
    }
    const QRect textRect(rtl ? x - labelWidth : x, 0, labelWidth + 1, height());
    painter.setFont(labelFont());
    painter.setPen(foreground);
    QTextOption option(Qt::AlignVCenter | Qt::AlignHCenter);
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(textRect, label, option);
}

}  // namespace tillora
