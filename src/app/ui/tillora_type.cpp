#include "ui/tillora_type.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPalette>
#include <QWidget>

#include "ui/theme_fonts.h"

namespace tillora {

namespace {

constexpr const char* kLetterSpacing = "tilloraLetterSpacing";

// Keeps the letter spacing a style gave a widget: a style sheet's restyle
// puts back the font the widget had when it was first polished, so a
// spacing changed since (a language switch) would be lost.
class SpacingKeeper : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange) {
            auto* widget = static_cast<QWidget*>(watched);
            QFont wanted = widget->font();
            wanted.setLetterSpacing(QFont::AbsoluteSpacing, widget->property(kLetterSpacing).toDouble());
            // Compared as fonts: they hold the spacing rounded alike.
            if (wanted != widget->font())
                widget->setFont(wanted);
        }
        return QObject::eventFilter(watched, event);
    }
};

// One for the application's life, on the UI thread as the widgets it watches.
SpacingKeeper* spacingKeeper()
{
    static auto* keeper = new SpacingKeeper;
    return keeper;
}

}  // namespace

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
    if (letterSpacing) {
        widget->setProperty(kLetterSpacing, *letterSpacing);
        widget->removeEventFilter(spacingKeeper());
        widget->installEventFilter(spacingKeeper());
    }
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
