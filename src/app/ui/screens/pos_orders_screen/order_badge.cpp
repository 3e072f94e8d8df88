/*
 * Paints one pill with a dot and a text, and reports a size built from the same constants the
 * painting uses, so a change to padding, dot or gap moves both. The text and both colours are
 * fixed in the constructor; only the font can change later, which makes the layout measure again.
 * An empty text gives a zero size and paints nothing.
 */
#include "ui/screens/pos_orders_screen/order_badge.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/formatting.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tilo_dot.h"

namespace tillora {

namespace {

constexpr QRgb kDefaultTone = 0xFF3E4766;
constexpr int kPadding = 8;
constexpr int kDot = 6;
constexpr int kGap = 5;
constexpr int kHeight = 22;
// Room for the rounding between measuring a text and eliding it.
constexpr int kSlack = 4;

}  // namespace

OrderBadge::OrderBadge(const Json& labelValue, std::optional<QColor> toneColor, std::optional<QColor> fillColor,
                       QWidget* parent)
    : QWidget(parent), text_(jsonText(labelValue)), tone_(toneColor.value_or(QColor::fromRgba(kDefaultTone)))
{
    setObjectName(QStringLiteral("order_badge"));
    if (fillColor) {
        fill_ = *fillColor;
    } else {
        // setAlphaF replaces the alpha of the copy only, so the dot and the text keep the full
        // tone.
        fill_ = tone_;
        fill_.setAlphaF(0.12f);
    }
    TilloraType::text({.color = tone_, .size = 12, .weight = 600}).applyTo(this);
    // Badges keep their words; the subtitle beside them is what gets cut.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setVisible(!text_.isEmpty());
    setAccessibleName(text_);
}

OrderBadge* OrderBadge::of(const Json& object)
{
    // When the colour yields no value, the constructor falls back to kDefaultTone. The badge has
    // no parent yet; the layout it is added to gives it one.
    return new OrderBadge(jsonMember(object, "name"), hexColor(jsonMember(object, "color")));
}

QSize OrderBadge::sizeHint() const
{
    if (text_.isEmpty())
        return {0, 0};
    // A text 40 wide asks for 16 + 6 + 5 + 40 + 4 = 71.
    return {kPadding * 2 + kDot + kGap + fontMetrics().horizontalAdvance(text_) + kSlack, kHeight};
}

QSize OrderBadge::minimumSizeHint() const
{
    if (text_.isEmpty())
        return {0, 0};
    return {kPadding * 2 + kDot + kGap + fontMetrics().horizontalAdvance(QStringLiteral("…")) + 8, kHeight};
}

void OrderBadge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The theme's font arrives when the badge is polished: measure again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
}

void OrderBadge::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(pill, fill_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double dotX = rtl ? width() - kPadding - kDot : kPadding;
    TiloDot::paintDot(painter, QPointF(dotX, (height() - kDot) / 2.0), tone_, kDot);
    // At a width of 71 this leaves 71 - 19 - 8 = 44 for a 40 wide text, so it is not cut. Right to
    // left swaps the two insets, and the dot starts at 71 - 8 - 6 = 57.
    QRect textArea = rect().adjusted(kPadding + kDot + kGap, 0, -kPadding, 0);
    if (rtl)
        textArea = rect().adjusted(kPadding, 0, -(kPadding + kDot + kGap), 0);
    painter.setPen(tone_);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

}  // namespace tillora
