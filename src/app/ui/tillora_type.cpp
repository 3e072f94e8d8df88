#include "ui/tillora_type.h"

#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include "ui/theme_fonts.h"

namespace tillora {

QFont TextStyle::font(const QFont& inherited) const
{
    QFont result = inherited;
    if (!family.isEmpty())
        result.setFamilies({themeFontFamily(family)});
    if (size)
        result.setPixelSize(qMax(1, qRound(*size)));
    if (weight)
        result.setWeight(QFont::Weight(*weight));
    if (letterSpacing)
        result.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return result;
}

double TextStyle::lineHeightFor(const QFont& resolved) const
{
    if (height)
        return *height * (resolved.pixelSize() > 0 ? resolved.pixelSize() : QFontMetricsF(resolved).height());
    return QFontMetricsF(resolved).height();
}

void TextStyle::applyTo(QWidget* widget) const
{
    widget->setFont(font(widget->font()));
    if (color) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, *color);
        palette.setColor(QPalette::Text, *color);
        palette.setColor(QPalette::ButtonText, *color);
        widget->setPalette(palette);
    }
}

TextStyle TilloraType::brand(double size, const BrandTypeOptions& options)
{
    return TextStyle{QString::fromLatin1(kBrandFamily), size, options.color, options.weight, options.height,
        options.letterSpacing};
}

TextStyle TilloraType::text(const TextTypeOptions& options)
{
    return TextStyle{QString::fromLatin1(kTextFamily), options.size, options.color, options.weight, options.height,
        std::nullopt};
}

}  // namespace tillora
