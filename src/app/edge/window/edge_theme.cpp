/*
 * Gives the edge window its look in three ways: a palette and default font set on the root, a
 * style sheet that selects widgets by object name or by their edgeRole property, and helpers for
 * the fonts, text colours and notices of single widgets. alignToReading() changes only the labels
 * that exist when it runs, so it has to run again after labels are added or the layout direction
 * changes.
 */
#include "edge/window/edge_theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "ui/theme_colors.h"
#include "ui/theme_fonts.h"
#include "ui/widgets/boxed_notice.h"

namespace tillora::edge_theme {

namespace {

// Sizes are rounded to whole pixels, since setPixelSize() takes an int: 14.5 becomes 15. The
// weight is cast as it is, so it uses the QFont::Weight scale, where 400 is normal and 600 is
// demi-bold.
QFont family(const char* name, double pixelSize, int weight)
{
    QFont font(themeFontFamily(QString::fromLatin1(name)));
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The alpha is dropped: 0xFF187A4C gives #187a4c, and a translucent colour would come out opaque.
QString hex(QRgb argb)
{
    return QColor::fromRgba(argb).name(QColor::HexRgb);
}

}  // namespace

QFont brand(double pixelSize, int weight)
{
    return family(kBrandFamily, pixelSize, weight);
}

QFont body(double pixelSize, int weight)
{
    return family(kTextFamily, pixelSize, weight);
}

QFont monospace(double pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(pixelSize));
    return font;
}

void setTextColor(QWidget* widget, QRgb argb)
{
    // Starting from the widget's current palette leaves its other roles alone. Three roles are set
    // because labels, text views and buttons each draw their text with a different one.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(argb));
    palette.setColor(QPalette::Text, QColor::fromRgba(argb));
    palette.setColor(QPalette::ButtonText, QColor::fromRgba(argb));
    widget->setPalette(palette);
}

BoxedNotice* notice(const QString& objectName, char16_t glyph)
{
    BoxedNotice::Look look = BoxedNotice::warning();
    look.glyph = glyph;
    auto* box = new BoxedNotice(look);
    box->setObjectName(objectName);
    return box;
}

void alignToReading(QWidget* root)
{
    // Without AlignAbsolute, Qt swaps left and right in a right-to-left widget, and AlignRight
    // would end up on the left.
    const Qt::Alignment start =
        (root->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const Qt::Alignment alignment = label->alignment();
        if (alignment & Qt::AlignHCenter)
            continue;
        // Only the horizontal part changes: AlignLeft with AlignTop on a right-to-left page
        // becomes absolute AlignRight, still with AlignTop.
        label->setAlignment(start | (alignment & Qt::AlignVertical_Mask));
    }
}

void apply(QWidget* root)
{
    loadThemeFonts();
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, colors::color(colors::page));
    palette.setColor(QPalette::Base, colors::color(colors::white));
    palette.setColor(QPalette::WindowText, colors::color(colors::ink));
    palette.setColor(QPalette::Text, colors::color(colors::ink));
    palette.setColor(QPalette::ButtonText, colors::color(colors::ink));
    palette.setColor(QPalette::Highlight, colors::color(colors::primary));
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    root->setFont(body(14));
    QString sheet = QStringLiteral(R"(
#edge_app { background: %page; }
QScrollArea#edge_scroll, QWidget#edge_column_host { background: %page; border: none; }
QFrame#edge_app_bar { background: %white; border: none; border-bottom: 1px solid %outlineVariant; }
QFrame[edgeRole="card"] { background: %white; border: 1px solid %outlineVariant; border-radius: 12px; }
QFrame[edgeRole="qrBox"] { background: %white; border: 1px solid %outlineVariant; border-radius: 8px; }
QFrame[edgeRole="divider"] { background: %outlineVariant; border: none; }
QLabel { background: transparent; border: none; }
QToolButton[edgeRole="icon"] { background: transparent; border: none; border-radius: 18px; padding: 6px; }
QToolButton[edgeRole="icon"]:hover { background: %surfaceContainer; }
QToolButton[edgeRole="icon"]::menu-indicator { image: none; width: 0; }
QToolButton[edgeRole="expander"] { background: transparent; border: none; color: %ink; text-align: left; }
QPushButton[edgeRole="wide"] { min-height: 52px; border-radius: 12px; }
)");
    // Plain text replacement, one name after another: a new name must not begin with one replaced
    // earlier, or %page would eat the start of a %pageDark.
    sheet.replace(QStringLiteral("%page"), hex(colors::page))
        .replace(QStringLiteral("%white"), hex(colors::white))
        .replace(QStringLiteral("%outlineVariant"), hex(colors::outlineVariant))
        .replace(QStringLiteral("%surfaceContainer"), hex(colors::surfaceContainer))
        .replace(QStringLiteral("%ink"), hex(colors::ink));
    root->setStyleSheet(sheet);
}

}  // namespace tillora::edge_theme
