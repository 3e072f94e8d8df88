#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>

#include "data/printing/receipt_font.h"

namespace tillora {

// One TrueType face registered with Qt's font database from its bytes.
struct PrintFace {
    QString family;  // the family the face registered as
    QString source;  // the file it was read from
};

class PrintFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The face of `font` in a weight: a shipped font from its asset (throws
// PrintFontError when the asset is missing or unreadable); a machine font
// from the first of `candidates` that can be read, else the Tajawal asset
// of the same weight. The bytes of a file are read and registered once per
// process.
PrintFace faceFor(ReceiptFont font, bool bold);
PrintFace faceFor(ReceiptFont font, bool bold, const QStringList& candidates);

// The faces a document is drawn with. A bold theme draws every text, body
// and headings alike, in the bold face; the Arabic fallback of the machine
// fonts stands second in each font's family list, so Qt shapes Arabic
// letters the base face lacks with it.
struct PrintTheme {
    QString key;  // "<font id>-<b|r>-<i|u>"
    PrintFace base;
    PrintFace bold;
    std::vector<PrintFace> fallbacks;
    bool allBold = false;  // the base face is the bold face
    bool italic = false;
    bool builtIn = false;  // the fonts of the PDF writer itself: no Arabic letters

    // The theme's font at `pointSize`; `strong` picks the bold face for a
    // regular theme (headings).
    QFont font(double pointSize, bool strong = false) const;
};

// The cached theme of (font, bold, italic), built on first use. When a face
// can't be loaded the built-in theme comes back and nothing is cached, so
// the next call tries again.
std::shared_ptr<const PrintTheme> printTheme(ReceiptFont font, bool bold, bool italic);

// The theme of the writer's own fonts.
std::shared_ptr<const PrintTheme> builtInPrintTheme();

namespace detail {
// Forgets every cached theme; for tests that load the same key twice.
void forgetPrintThemesForTesting();
}  // namespace detail

}  // namespace tillora
