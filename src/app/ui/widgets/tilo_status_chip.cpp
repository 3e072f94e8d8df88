/*
 * Draws a rounded chip with a dot or an icon followed by one line of text. The constructors settle
 * the colours in colors_, and painting takes them from there, not from tone_. The size hints,
 * shownLabel and paintEvent each add up the same paddings, leading size and gap, so a change to
 * one sum must be made in the others. The font size depends on the language, so it is worked out
 * on each use instead of being stored.
 */
#include "ui/widgets/tilo_status_chip.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/localization.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tilo_dot.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kPaddingX = 10;
constexpr int kPaddingY = 4;
constexpr int kGap = 5;
constexpr int kDotSize = 6;
constexpr int kIconSize = 13;
constexpr double kLineHeight = 1.33;

}  // namespace

TiloStatusChip::TiloStatusChip(const QString& label, TiloTone tone, std::optional<QIcon> icon, QWidget* parent)
    : QWidget(parent), label_(label), tone_(tone), colors_(toneColors(tone)), icon_(std::move(icon))
{
    // Maximum lets a layout squeeze the chip but not stretch it past its hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
}

// The caller's colours replace a tone's; tone_ is neutral here only to have a value.
TiloStatusChip::TiloStatusChip(const QString& label, TiloToneColors colors, QWidget* parent)
    : QWidget(parent), label_(label), tone_(TiloTone::neutral), colors_(std::move(colors))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
}

int TiloStatusChip::labelSize() const
{
    return l10nOf(this).lang() == QLatin1String("ar") ? 13 : 12;
}

QFont TiloStatusChip::labelFont() const
{
    return TilloraType::brand(labelSize(), {.weight = 500, .height = kLineHeight}).font(font());
}

int TiloStatusChip::leadingSize() const
{
    return icon_ ? kIconSize : kDotSize;
}

QSize TiloStatusChip::sizeHint() const
{
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // The taller of the two wins, so a font with high glyphs isn't cut. At size 12 the first is
    // 15.96; if the font measures 15, the chip is 16 + 8 = 24 high.
    const double lineHeight = qMax(kLineHeight * labelSize(), metrics.height());
    // With a dot and a label 40 wide: 20 + 6 + 5 + 40 = 71.
    const double width = kPaddingX * 2 + leadingSize() + kGap + metrics.horizontalAdvance(label_);
    return QSize(qCeil(width), qCeil(lineHeight) + kPaddingY * 2);
}

QSize TiloStatusChip::minimumSizeHint() const
{
    // The label may shrink to an ellipsis; the dot or icon keeps its size.
    const QFontMetricsF metrics(labelFont());
    const double width = kPaddingX * 2 + leadingSize() + kGap + metrics.horizontalAdvance(QStringLiteral("…"));
    return QSize(qCeil(width), sizeHint().height());
}

QString TiloStatusChip::shownLabel() const
{
    const int available = width() - kPaddingX * 2 - leadingSize() - kGap;
    return QFontMetrics(labelFont()).elidedText(label_, Qt::ElideRight, qMax(0, available));
}

void TiloStatusChip::paintEvent(QPaintEvent*)
{
    const TiloToneColors& colors = colors_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath box;
    const QRectF bounds = rect();
    // A radius of half the height makes both ends full half circles.
    box.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(box, colors.background);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int lead = leadingSize();
    // In right-to-left the dot or icon sits at the right edge, and the text below takes the space
    // from the left padding.
    const double leadX = rtl ? width() - kPaddingX - lead : kPaddingX;
    // Kept as a fraction so that odd heights centre exactly: in a chip 25 high, a 6-high dot
    // starts at 9.5.
    const double centreY = height() / 2.0;
    if (icon_) {
        painter.drawPixmap(QPointF(leadX, centreY - lead / 2.0),
            tintedIcon(*icon_, lead, colors.foreground, devicePixelRatioF()));
    } else {
        TiloDot::paintDot(painter, QPointF(leadX, centreY - lead / 2.0), colors.dot, lead);
    }

    const int textWidth = width() - kPaddingX * 2 - lead - kGap;
    const QRectF textRect(rtl ? kPaddingX : kPaddingX + lead + kGap, 0, textWidth, height());
    painter.setFont(labelFont());
    painter.setPen(colors.foreground);
    // The side is already chosen for the direction; without AlignAbsolute Qt would mirror it
    // again.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(textRect, shownLabel(), option);
}

void TiloStatusChip::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        // Font and language alter the size hint, so the layout must ask for it again; a repaint
        // alone would keep the old width.
        updateGeometry();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

}  // namespace tillora
