#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace tillora {

// A text style in the theme's terms: whatever is not set is inherited from
// the font and colour it is applied over. Sizes are logical pixels; the line
// height is a multiple of the size.
struct TextStyle {
    QString family;  // a theme family name ("ReadexPro", "IBMPlexSansArabic")
    std::optional<double> size;
    std::optional<QColor> color;
    std::optional<int> weight;  // 100…900
    std::optional<double> height;
    std::optional<double> letterSpacing;

    // This style over an inherited font.
    QFont font(const QFont& inherited = QFont()) const;
    // The line height in pixels, for laying text out by hand.
    double lineHeightFor(const QFont& resolved) const;
    // Sets the widget's font and, when a colour is given, its text colours.
    void applyTo(QWidget* widget) const;
};

struct BrandTypeOptions {
    std::optional<QColor> color;
    int weight = 600;
    std::optional<double> height;
    std::optional<double> letterSpacing;
};

struct TextTypeOptions {
    std::optional<QColor> color;
    std::optional<double> size;
    int weight = 400;
    std::optional<double> height;
};

// The theme's two families for screens that style text directly.
class TilloraType {
public:
    static TextStyle brand(double size, const BrandTypeOptions& options = BrandTypeOptions());
    static TextStyle text(const TextTypeOptions& options = TextTypeOptions());
};

}  // namespace tillora
