#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace tillora {

// The five fonts a printed document can use, in this order. The last three
// ship among the assets; "system" and "arial" come from the machine's fonts.
enum class ReceiptFont { system, arial, tajawal, plex, amiri };

// The identifier stored in the receipt design file ("plex").
QString receiptFontId(ReceiptFont font);
// The font of exactly this identifier; any other (other letter case, none) is plex.
ReceiptFont receiptFontById(const std::optional<QString>& id);

// True for the fonts shipped among the assets.
bool isBundled(ReceiptFont font);

// "assets/fonts/<identifier>/<file>" of a shipped font's face; for the two
// machine fonts the empty text.
QString receiptFontAssetPath(ReceiptFont font, bool bold);

// Where the machine fonts are looked for, in order (empty for shipped
// fonts). On Windows the fonts folder's Arial, Segoe UI and Tahoma; on Linux
// Liberation Sans (metrics of Arial) and DejaVu Sans.
QStringList systemCandidates(ReceiptFont font, bool bold);

}  // namespace tillora
