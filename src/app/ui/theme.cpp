/*
 * Turns the named colours and the two font families into one look for the application: a style, a
 * palette, a default font, text roles and a style sheet. tilloraTheme() registers the fonts and
 * then assembles the values; applyTilloraTheme() calls it and puts all but the text roles on the
 * application. The sheet is written with named marks such as "%primary", which componentStyles()
 * swaps for values from the same colour constants the palette uses. Widgets choose their look
 * through dynamic properties, so a property changed later needs a repolish, which showBusyLook()
 * does for "busy".
 */
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "assets/asset_path.h"
#include "ui/theme_colors.h"
#include "ui/theme_fonts.h"

namespace tillora {

namespace {

// Fusion under the component styles. Where a style sheet draws a text
// itself, a drop-down's current entry and a button's label given a
// text-align, it passes a logical alignment that the painter mirrors by the
// application's direction, not the widget's; the language sets the
// direction on the window, so "left" stayed left in Arabic. Mirrored here by
// the widget being painted, only for those two: the base style's own texts
// come with their places worked out already.
class DirectionalStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Changes the alignment flags at most and leaves the drawing to the base style. Rectangle,
    // palette, enabled state and role pass through untouched, so this decides which edge a text
    // keeps to and nothing else.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        // The cast below holds only when the painter's device is a widget. A painter on a pixmap
        // or a printer has no widget to ask for a direction, so its text goes on with the flags it
        // came with.
        if (QPaintDevice* device = painter->device(); device && device->devType() == QInternal::Widget) {
            const auto* widget = static_cast<QWidget*>(device);
            // visualAlignment() swaps left and right for a right-to-left widget and adds
            // Qt::AlignAbsolute, which keeps the painter from mirroring a second time. AlignLeft
            // thus becomes AlignRight with AlignAbsolute in an Arabic window and AlignLeft with
            // AlignAbsolute in an English one, whatever the application's direction. Centred text
            // stays centred, and bits outside the alignment, such as the mnemonic flag, survive
            // the conversion.
            if (qobject_cast<const QComboBox*>(widget) || widget->property("tilloraAlign") == QLatin1String("start"))
                flags = int(QStyle::visualAlignment(widget->layoutDirection(), Qt::Alignment(flags)));
        }
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
};

// Writes a colour as style sheet text: the opaque 0xFF3D4EF5 becomes "#3d4ef5", a see-through one
// takes the rgba() form.
QString css(QRgb argb)
{
    const QColor c = colors::color(argb);
    // HexRgb drops the alpha, so it may serve only where the alpha is full.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    // Red, green and blue go in as 0 to 255, the alpha as a fraction from 0 to 1.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// Fills the normal groups with the whole set first, then gives the disabled group its own few
// entries.
QPalette themePalette()
{
    using namespace colors;
    QPalette p;
    const QColor inkColor = color(ink);
    // Active and Inactive get the same colours, so a window keeps its look when it loses the
    // focus. Disabled is not in this loop: a role added here may need an entry below as well.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, color(page));
        p.setColor(group, QPalette::WindowText, inkColor);
        p.setColor(group, QPalette::Base, color(white));
        p.setColor(group, QPalette::AlternateBase, color(surfaceContainer));
        p.setColor(group, QPalette::Text, inkColor);
        p.setColor(group, QPalette::Button, color(white));
        p.setColor(group, QPalette::ButtonText, inkColor);
        p.setColor(group, QPalette::BrightText, color(white));
        // The same 45 % as "%selection" in the style sheet; change both together, or selected text
        // will differ between fields the sheet styles and other widgets. The fill is pale, which
        // is why the text on it can stay ink.
        p.setColor(group, QPalette::Highlight, withAlpha(inversePrimary, 0.45));
        p.setColor(group, QPalette::HighlightedText, inkColor);
        p.setColor(group, QPalette::PlaceholderText, color(hint));
        p.setColor(group, QPalette::ToolTipBase, inkColor);
        p.setColor(group, QPalette::ToolTipText, color(white));
        p.setColor(group, QPalette::Link, color(primary));
        p.setColor(group, QPalette::LinkVisited, color(onPrimaryContainer));
        // The five bevel shades run from lightest to darkest: white, outlineVariant, outline,
        // muted, ink. Keep that order, since styles draw raised and sunken edges from it.
        p.setColor(group, QPalette::Light, color(white));
        p.setColor(group, QPalette::Midlight, color(outlineVariant));
        p.setColor(group, QPalette::Mid, color(outline));
        p.setColor(group, QPalette::Dark, color(muted));
        p.setColor(group, QPalette::Shadow, inkColor);
    }
    // Ink at 38 %, the same shade the sheet writes out for disabled buttons as rgba(14, 16, 48,
    // 0.38): 0x0E, 0x10 and 0x30 are 14, 16 and 48. A new ink value does not reach those
    // spelled-out places by itself.
    QColor disabledText = inkColor;
    disabledText.setAlphaF(0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // The backgrounds match the normal groups, so of the roles set here a disabled widget differs
    // only in its text.
    p.setColor(QPalette::Disabled, QPalette::Window, color(page));
    p.setColor(QPalette::Disabled, QPalette::Base, color(white));
    p.setColor(QPalette::Disabled, QPalette::Button, color(white));
    return p;
}

// Brand roles set family, size and weight but no colour, so they take the colour of whatever they
// are applied to. Body roles carry ink explicitly and the default weight of 400 from
// TextTypeOptions.
TilloraTextTheme textTheme()
{
    const auto brand = [](double size, int weight) { return TilloraType::brand(size, {.weight = weight}); };
    const auto body = [](double size) {
        return TilloraType::text({.color = colors::color(colors::ink), .size = size});
    };
    // Designated initialisers must follow the order in which TilloraTextTheme declares its fields;
    // a role added there belongs at the same place here.
    return TilloraTextTheme{
        .displayLarge = brand(57, 600),
        .displayMedium = brand(45, 600),
        .displaySmall = brand(36, 600),
        .headlineLarge = brand(32, 600),
        .headlineMedium = brand(28, 600),
        .headlineSmall = brand(24, 600),
        .titleLarge = brand(22, 600),
        .titleMedium = brand(16, 500),
        .titleSmall = brand(14, 500),
        .bodyLarge = body(16),
        .bodyMedium = body(14),
        .bodySmall = body(12),
        .labelLarge = brand(14, 500),
        .labelMedium = brand(12, 500),
        .labelSmall = brand(11, 500),
    };
}

// Component styles. Sizes are logical pixels; "%brand" and "%text" stand for
// the installed family names, "%icons" for the icon folder. A button whose
// property "tilloraAlign" is "start" shows its label from the start edge
// (the right one in right-to-left layout), beside its icon.
QString componentStyles()
{
    using namespace colors;
    // The more specific rule wins and, between equals, the later one, so the order of rules
    // counts: the disabled rules for fields follow the error ones and override their border. Focus
    // rules take from the padding what they add to the border, so the content does not shift
    // sideways: a filled button goes from 0 + 20 to 2 + 18, an outlined one from 1 + 20 to 2 + 19,
    // a field from 1 + 12 to 2 + 11.
    QString sheet = QStringLiteral(R"(
QMainWindow, QWidget[tilloraRole="page"] { background: %page; }
QWidget[tilloraRole="appBar"] { background: %white; border: none; border-bottom: 1px solid %outlineVariant; }
QWidget[tilloraRole="appBarTitle"] { font-family: "%brand"; font-size: 20px; font-weight: 600; color: %ink; }
QFrame[tilloraRole="card"] { background: %white; border: 1px solid %outlineVariant; border-radius: 20px; }
QFrame[tilloraRole="dialog"] { background: %white; border: none; border-radius: 20px; }
QFrame[tilloraRole="sheet"] { background: %white; border: none; border-top-left-radius: 20px; border-top-right-radius: 20px; }
QFrame[tilloraRole="tinted"] { background: %primaryContainer; border: none; border-radius: 14px; }
QFrame[tilloraRole="rowCard"] { background: %surfaceContainer; border: 1px solid %outlineVariant; border-radius: 14px; }
QFrame[tilloraRole="card"] { background: %white; border: 1px solid %outlineVariant; border-radius: 14px; }
QFrame[tilloraRole="divider"] { background: %outlineVariant; border: none; min-height: 1px; max-height: 1px; }
QWidget[tilloraRole="listArea"] { background: %white; }
QFrame[tilloraRole="listTile"] { background: %white; border: none; }
QFrame[tilloraRole="listTile"]:hover { background: %surfaceContainer; }
QFrame[tilloraRole="listTile"]:focus { background: %primaryContainer; }
QWidget[tilloraRole="pageBar"] { background: %white; border: none; border-top: 1px solid %outlineVariant; }
QLabel[tilloraRole="dialogTitle"] { font-family: "%brand"; font-size: 20px; font-weight: 600; }
QPushButton[tilloraAlign="start"] { text-align: left; }

QPushButton {
  font-family: "%brand"; font-size: 15px; font-weight: 600;
  border-radius: 12px; min-height: 48px; min-width: 64px; padding: 0 20px;
  background: %primary; color: %white; border: none;
}
QPushButton:hover { background: %onPrimaryContainer; }
QPushButton:disabled { background: rgba(14, 16, 48, 0.12); color: rgba(14, 16, 48, 0.38); }
QPushButton[busy="true"]:disabled { background: %primary; }
QPushButton[variant="danger"] { background: %error; }
QPushButton[variant="danger"]:hover { background: %onErrorContainer; }
QPushButton[variant="outlined"] { background: transparent; color: %ink; border: 1px solid %outline; }
QPushButton[variant="outlined"]:hover { background: %surfaceContainer; }
QPushButton[variant="outlined"]:disabled { color: rgba(14, 16, 48, 0.38); border-color: %outlineVariant; }
QPushButton[variant="text"] {
  background: transparent; color: %primary; border: none;
  min-height: 44px; font-size: 14px; padding: 0 12px;
}
QPushButton[variant="text"]:hover { background: %primaryContainer; }
QPushButton:focus { outline: none; border: 2px solid %inversePrimary; padding: 0 18px; }
QPushButton[variant="outlined"]:focus { border: 2px solid %primary; padding: 0 19px; }
QPushButton[variant="text"]:focus { border: 2px solid %primary; padding: 0 10px; }
QPushButton[variant="text"][tone="ink"] { color: %ink; }
QPushButton[variant="text"][tone="muted"] { color: %muted; }
QPushButton[variant="text"][tone="error"] { color: %error; }
QPushButton[variant="text"][tone="error"]:hover { background: %errorContainer; }
QPushButton[variant="text"]:disabled { background: transparent; color: rgba(14, 16, 48, 0.38); }
QPushButton[variant="fab"] { border-radius: 16px; min-height: 56px; padding: 0 20px 0 16px; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit {
  background: %white; color: %ink; border: 1px solid %outline; border-radius: 12px;
  padding: 8px 12px; selection-background-color: %selection; selection-color: %ink;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus {
  border: 2px solid %primary; padding: 7px 11px;
}
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border: 1px solid %error; }
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus {
  border: 2px solid %error; padding: 7px 11px;
}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled {
  border: 1px solid %outlineVariant;
}

QComboBox {
  background: %white; color: %ink; border: 1px solid %outline; border-radius: 12px;
  padding: 8px 12px; min-height: 28px;
}
QComboBox:focus { border: 2px solid %primary; padding: 7px 11px; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(%icons/chevron-down.svg); width: 18px; height: 18px; }
QComboBox QAbstractItemView {
  background: %white; border: 1px solid %outline; border-radius: 12px;
  selection-background-color: %primaryContainer; selection-color: %ink; outline: none;
}
QMenu { background: %white; border: 1px solid %outline; border-radius: 12px; padding: 6px 0; }
QMenu::item { padding: 8px 16px; color: %ink; }
QMenu::item:selected { background: %surfaceContainer; }

QCheckBox, QRadioButton { spacing: 10px; color: %ink; }
QCheckBox::indicator { width: 18px; height: 18px; border-radius: 6px; border: 1.5px solid %unselectedControl; background: transparent; }
QCheckBox::indicator:checked { background: %primary; border: none; image: url(%icons/check.svg); }
QCheckBox::indicator:checked:disabled { background: %outline; }
QCheckBox::indicator:disabled { border-color: %outline; }
QRadioButton::indicator { width: 16px; height: 16px; border-radius: 10px; border: 2px solid %unselectedControl; background: transparent; }
QRadioButton::indicator:checked { border: 2px solid %primary; background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %primary, stop:0.5 %primary, stop:0.51 transparent); }
QRadioButton::indicator:disabled, QRadioButton::indicator:checked:disabled { border-color: %outline; }

QTabBar::tab {
  font-family: "%brand"; font-size: 14px; font-weight: 600; color: %muted;
  background: transparent; border: none; border-bottom: 2px solid transparent; padding: 10px 16px;
}
QTabBar::tab:selected { color: %primary; border-bottom: 2px solid %primary; }
QTabWidget::pane { border: none; }

QListView[tilloraRole="navigationRail"] {
  background: %white; border: none; outline: none;
  font-family: "%brand"; font-weight: 500; color: %muted;
}
QListView[tilloraRole="navigationRail"]::item { border-radius: 12px; padding: 10px 12px; color: %muted; }
QListView[tilloraRole="navigationRail"]::item:selected { background: %primaryContainer; color: %primary; }
QListView { selection-background-color: %primaryContainer; selection-color: %primary; }

QToolTip { background: %ink; color: %white; border: none; border-radius: 8px; padding: 6px 10px; font-family: "%text"; font-size: 12px; }
QProgressBar { background: %outlineVariant; border: none; border-radius: 2px; max-height: 4px; text-align: center; }
QProgressBar::chunk { background: %primary; border-radius: 2px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: %outline; border-radius: 3px; margin: 2px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover { background: %unselectedControl; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QToolButton[tilloraRole="disclosure"], QToolButton[tilloraRole="disclosure"]:checked {
  background: transparent; border: none; padding: 6px 2px; color: %ink;
}
QToolButton[tilloraRole="disclosure"]:hover { color: %primary; }
QLabel[tilloraRole="badge"] { background: %primary; color: %white; border-radius: 8px; padding: 0 5px; font-size: 11px; }
)");
    // css() takes a packed colour, so the selection goes through 8-bit alpha: 0.45 becomes 115 of
    // 255 and is written as about 0.451.
    const QColor selection = withAlpha(inversePrimary, 0.45);
    // Applied from top to bottom as plain text replacement. Were "%primary" replaced before
    // "%primaryContainer", the longer mark would end up as "#3d4ef5Container" and its rule would
    // lose its colour. The icon folder comes last, so no later replacement can touch a percent
    // sign in its path. A mark used in the sheet needs an entry here, or it stays in the text as
    // written.
    const std::pair<const char*, QString> values[] = {
        {"%page", css(page)},
        {"%white", css(white)},
        {"%primaryContainer", css(primaryContainer)},
        {"%onPrimaryContainer", css(onPrimaryContainer)},
        {"%inversePrimary", css(inversePrimary)},
        {"%primary", css(primary)},
        {"%ink", css(ink)},
        {"%errorContainer", css(errorContainer)},
        {"%onErrorContainer", css(onErrorContainer)},
        {"%error", css(error)},
        {"%muted", css(muted)},
        {"%outlineVariant", css(outlineVariant)},
        {"%outline", css(outline)},
        {"%surfaceContainer", css(surfaceContainer)},
        {"%unselectedControl", css(unselectedControl)},
        {"%selection", css(selection.rgba())},
        {"%brand", themeFontFamily(QString::fromLatin1(kBrandFamily))},
        {"%text", themeFontFamily(QString::fromLatin1(kTextFamily))},
        {"%icons", assetPath(QStringLiteral("icons"))},
    };
    // A name that begins another name comes after it.
    for (const auto& [name, value] : values)
        sheet.replace(QLatin1String(name), value);
    return sheet;
}

}  // namespace

// Changes nothing on the application's style, palette or default font; its one lasting effect is
// registering the fonts.
TilloraTheme tilloraTheme()
{
    // Comes before any font is built, so that the family names below can be matched to the shipped
    // files. The result is not looked at: the theme is built with the same names even when a file
    // failed to load.
    loadThemeFonts();
    QFont font(themeFontFamily(QString::fromLatin1(kTextFamily)));
    // Set in pixels, like the sizes in the style sheet, so both scale alike; a point size would
    // depend on the screen's resolution setting.
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    // Filled by position: palette, font, text roles, style sheet, as TilloraTheme declares them.
    return TilloraTheme{themePalette(), font, textTheme(), componentStyles()};
}

// Needs a living QApplication. The text roles in theme.text are not set here, as the application
// has no slot for them; code that wants one takes it from tilloraTheme().
void applyTilloraTheme(QApplication& application)
{
    const TilloraTheme theme = tilloraTheme();
    // The proxy takes ownership of the Fusion style and the application takes ownership of the
    // proxy, so neither is deleted here. If Fusion cannot be created, the current style stays,
    // without the mirroring above, while palette, font and sheet are still applied.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(new DirectionalStyle(fusion));
    // Palette and font follow the style, so the theme's values are set on top of what the style
    // brings along. The sheet then overrides both for the widgets its rules match.
    application.setPalette(theme.palette);
    application.setFont(theme.font);
    application.setStyleSheet(theme.styleSheet);
}

// Only switches the look. The sheet's rule asks for busy="true" and :disabled together, so the
// caller must disable the button for the accent colour to matter; on an enabled button the
// property changes nothing visible.
void showBusyLook(QPushButton* button, bool busy)
{
    // A property never set reads as false, so a first call with false does nothing. Leaving early
    // also spares the restyle when the state repeats.
    if (button->property("busy").toBool() == busy)
        return;
    button->setProperty("busy", busy);
    // Qt does not re-evaluate property selectors when a dynamic property changes. Unpolishing and
    // polishing makes the style match its rules again; without it the button would keep its former
    // look.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

}  // namespace tillora
