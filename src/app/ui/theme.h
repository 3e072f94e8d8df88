#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

#include "ui/tillora_type.h"

class QApplication;
class QPushButton;

namespace tillora {

// The text theme: the role sizes of the material type scale, display to
// title large in the brand family at 600, the smaller titles and labels at
// 500, body texts in the text family.
struct TilloraTextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// The till's one light theme: colours, default font, text roles and the
// per-component styles, applied once to the whole application.
struct TilloraTheme {
    QPalette palette;
    QFont font;
    TilloraTextTheme text;
    QString styleSheet;
};

// Built anew on each call; fonts are loaded first when they are not yet.
TilloraTheme tilloraTheme();

// Loads the fonts and sets style, palette, font and the component styles on
// the application. Widgets pick the component styles up by class, and by the
// dynamic property "tilloraRole" ("card", "dialog", "appBar", "divider",
// "page", "tinted" panels, "rowCard" cards of a list of rows) or "variant" on buttons ("filled", "outlined", "text").
void applyTilloraTheme(QApplication& application);

// A filled button at work keeps its accent colour although it takes no press
// (while disabled). Through a property of the theme's, not a style sheet of
// the button's own: setting one restyles the labels inside the button, which
// lose the colour they were given.
void showBusyLook(QPushButton* button, bool busy);

}  // namespace tillora
