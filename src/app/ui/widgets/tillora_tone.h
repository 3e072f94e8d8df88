#pragma once

#include <QColor>
#include <QString>

namespace tillora {

// The five status tones; screens also colour status icons and texts by them.
enum class TilloraTone { success, warning, error, info, neutral };

struct TilloraToneColors {
    QColor background;  // of a chip
    QColor dot;
    QColor foreground;  // icons and text
};

TilloraToneColors toneColors(TilloraTone tone);

// "TiloTone.success" and so on: the text form is fixed and keeps its older
// name, whatever the type is called here.
QString toString(TilloraTone tone);

}  // namespace tillora
