#pragma once

#include <QColor>
#include <QString>

namespace tillora {

// The five status tones; screens also colour status icons and texts by them.
enum class TiloTone { success, warning, error, info, neutral };

struct TiloToneColors {
    QColor background;  // of a chip
    QColor dot;
    QColor foreground;  // icons and text
};

TiloToneColors toneColors(TiloTone tone);

// "TiloTone.success" and so on.
QString toString(TiloTone tone);

}  // namespace tillora
