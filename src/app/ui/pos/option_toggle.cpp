/*
 * Paints a selectable button by hand: a rounded box holding a round mark, the glyph and the label,
 * in that order from the reading side. Selection, glyph and label come from GlyphButton and are
 * read anew at each paint, so this class keeps no state of its own. The layout direction mirrors
 * the three parts.
 */
#include "ui/pos/option_toggle.h"

#include <QPainter>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

OptionToggle::OptionToggle(char16_t glyph, const QString& label, QWidget* parent) : GlyphButton(glyph, label, parent)
{
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize OptionToggle::sizeHint() const
{
    return QSize(140, 44);
}

void OptionToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = colors::color(colors::primary);
    painter.setPen(QPen(isSelected() ? accent : colors::color(colors::outline), isSelected() ? 2 : 1));
    painter.setBrush(isSelected() ? colors::color(colors::primaryContainer) : QColor(Qt::white));
    // The 1-pixel inset leaves room for the outer half of the 2-pixel selected border, which would
    // otherwise be cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int mark = 18;
    const int markX = rightToLeft ? width() - 12 - mark : 12;
    const QRectF markBox(markX, (height() - mark) / 2.0, mark, mark);
    if (isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawEllipse(markBox);
        QFont icons(iconFontFamily());
        icons.setPixelSize(14);
        painter.setFont(icons);
        painter.setPen(Qt::white);
        painter.drawText(markBox, Qt::AlignCenter, QString(QChar(glyphs::check)));
    } else {
        painter.setPen(QPen(colors::color(colors::unselectedControl), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(markBox.adjusted(1, 1, -1, -1));
    }
    QFont icons(iconFontFamily());
    icons.setPixelSize(18);
    painter.setFont(icons);
    painter.setPen(isSelected() ? accent : colors::color(colors::muted));
    // At width 140, left to right puts the mark at 12 and the icon at 38; right to left puts them
    // at 110 and 84.
    const int iconX = rightToLeft ? markX - 8 - 18 : markX + mark + 8;
    painter.drawText(QRect(iconX, 0, 18, height()), Qt::AlignCenter, QString(QChar(glyph())));
    painter.setFont(TilloraType::text({.size = 14, .weight = 600}).font(font()));
    painter.setPen(colors::color(colors::ink));
    // Adds up to 64, the icon's end plus a gap. At width 140 the text box is 68 wide: from 64 to
    // 132, or from 8 to 76 when mirrored, 8 short of the icon.
    const int textStart = 12 + mark + 8 + 18 + 8;
    const QRect textBox = rightToLeft ? QRect(8, 0, width() - textStart - 8, height())
                                      : QRect(textStart, 0, width() - textStart - 8, height());
    painter.drawText(textBox, int(Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft)),
                     painter.fontMetrics().elidedText(label(), Qt::ElideRight, textBox.width()));
}

}  // namespace tillora
