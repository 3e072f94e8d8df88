/*
 * Holds the glyph, label and selected flag for buttons that paint themselves; the setters ask for
 * a repaint only when a value really changes.
 */
#include "ui/pos/glyph_button.h"

namespace tillora {

GlyphButton::GlyphButton(char16_t glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), label_(label)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The label is not set as the button's text, so assistive tools learn it from here.
    setAccessibleName(label);
}

void GlyphButton::setLabel(const QString& label)
{
    if (label == label_)
        return;
    label_ = label;
    setAccessibleName(label);
    update();
}

void GlyphButton::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

}  // namespace tillora
