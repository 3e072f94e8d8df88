#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace tillora {

class BoxedNotice;

// The edge window's own light theme: the brand indigo, the warm page, white
// flat cards with a thin border, body text in the text family and titles,
// headings and buttons in the brand family. Colours shared with the till
// come from its palette.
namespace edge_theme {

inline constexpr QRgb kActive = 0xFF187A4C;    // running, a connected tablet
inline constexpr QRgb kInactive = 0xFF6B6C82;  // a removed tablet
inline constexpr int kColumnWidth = 560;
inline constexpr int kFactLabelWidth = 150;

// An amber notice with a glyph, a bold title and a text: what the person at
// the edge computer should know or do.
BoxedNotice* notice(const QString& objectName, char16_t glyph);

// Sets the page colours, fonts and component styles on the window's root.
void apply(QWidget* root);

// Stands every text below `root` that is not centred at the start of the
// page's reading direction, whatever the direction of its own characters:
// Qt aligns a plain text by its characters, so a Latin name or an address
// would stand at the left of a right-to-left page.
void alignToReading(QWidget* root);

// Title, heading and button text in the brand family; body text in the
// text family.
QFont brand(double pixelSize, int weight = 600);
QFont body(double pixelSize, int weight = 400);
// For ids, addresses and the fingerprint.
QFont monospace(double pixelSize);
// The colour of a widget's text (and of what it draws with the text colour).
void setTextColor(QWidget* widget, QRgb argb);

}  // namespace edge_theme

}  // namespace tillora
