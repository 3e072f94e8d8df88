/*
 * Checks the app's look from font loading up to drawn pixels. The first tests read plain values:
 * mapped family names, text styles resolved over a given font, and fields of the theme object.
 * Later ones apply the theme to the one QApplication, build real widgets, grab them to images and
 * compare single pixels, or the place of the text, with what the theme should give. The applied
 * theme is process-wide and is not undone here, so a test that needs it applies it again and does
 * not lean on test order.
 */
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QSvgRenderer>
#include <QTest>
#include <QVBoxLayout>

#include "assets/asset_path.h"
#include "support/dark_pixels.h"
#include "support/screenshot.h"
#include "ui/theme_colors.h"
#include "ui/theme_fonts.h"
#include "ui/tillora_type.h"

namespace tillora {
namespace {

TEST(Theme, LoadsBothFamiliesAndMapsTheirNamesInOnePlace)
{
    // An assertion, because the family and weight checks below mean nothing without the fonts.
    ASSERT_TRUE(loadThemeFonts());
    const QString brand = themeFontFamily(QStringLiteral("ReadexPro"));
    const QString text = themeFontFamily(QStringLiteral("IBMPlexSansArabic"));
    EXPECT_EQ(brand, QStringLiteral("Readex Pro"));
    EXPECT_EQ(text, QStringLiteral("IBM Plex Sans Arabic"));
    EXPECT_TRUE(QFontDatabase::families().contains(brand));
    EXPECT_TRUE(QFontDatabase::families().contains(text));
    for (const QString& family : {brand, text}) {
        for (int weight : {400, 500, 600, 700}) {
            QFont font(family);
            font.setWeight(QFont::Weight(weight));
            // QFont only holds the request, while QFontInfo reports what the font system matched.
            // With no 500 face, font.weight() would still say 500 but info.weight() would give
            // another value.
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), family);
            EXPECT_EQ(info.weight(), weight) << family.toStdString();
        }
    }
    // A name without a mapping comes back unchanged.
    EXPECT_EQ(themeFontFamily(QStringLiteral("Serif")), QStringLiteral("Serif"));
}

TEST(Theme, BrandAndTextStylesSetOnlyWhatIsGiven)
{
    // Family and weight have defaults (600 here, 400 for text), while colour and height stay empty
    // optionals, which is how a style tells "not given" from a real value.
    const TextStyle brand = TilloraType::brand(14);
    EXPECT_EQ(brand.family, QStringLiteral("ReadexPro"));
    EXPECT_EQ(brand.size, 14.0);
    EXPECT_EQ(brand.weight, 600);
    EXPECT_FALSE(brand.color.has_value());
    EXPECT_FALSE(brand.height.has_value());

    const TextStyle text = TilloraType::text();
    EXPECT_EQ(text.family, QStringLiteral("IBMPlexSansArabic"));
    EXPECT_EQ(text.weight, 400);
    EXPECT_FALSE(text.size.has_value());
    EXPECT_FALSE(text.color.has_value());

    // What is not given comes from the font it is applied over.
    QFont inherited(QStringLiteral("Readex Pro"));
    // 21 pixels and italic are set by neither style, so finding them in the result shows that they
    // came from this font.
    inherited.setPixelSize(21);
    inherited.setItalic(true);
    const QFont resolved = text.font(inherited);
    EXPECT_EQ(resolved.family(), QStringLiteral("IBM Plex Sans Arabic"));
    EXPECT_EQ(resolved.pixelSize(), 21);
    EXPECT_TRUE(resolved.italic());
    // The weight is not inherited: text() carries its own 400, which is QFont::Normal.
    EXPECT_EQ(resolved.weight(), QFont::Normal);

    // Given values win over both the defaults and the inherited font: 13 replaces 21 pixels, and
    // 500 (QFont::Medium) replaces brand's usual 600. Designated initialisers must follow the
    // order in which the fields are declared.
    const QFont brandFont = TilloraType::brand(13, {.color = QColor(Qt::red), .weight = 500}).font(inherited);
    EXPECT_EQ(brandFont.family(), QStringLiteral("Readex Pro"));
    EXPECT_EQ(brandFont.pixelSize(), 13);
    EXPECT_EQ(brandFont.weight(), QFont::Medium);
}

TEST(Theme, TextRolesUseTheRightFamiliesAndWeights)
{
    const TilloraTheme theme = tilloraTheme();
    for (const TextStyle* role : {&theme.text.displayLarge, &theme.text.headlineSmall, &theme.text.titleLarge}) {
        EXPECT_EQ(role->family, QStringLiteral("ReadexPro"));
        EXPECT_EQ(role->weight, 600);
    }
    for (const TextStyle* role : {&theme.text.titleMedium, &theme.text.titleSmall, &theme.text.labelLarge,
             &theme.text.labelMedium, &theme.text.labelSmall}) {
        EXPECT_EQ(role->family, QStringLiteral("ReadexPro"));
        EXPECT_EQ(role->weight, 500);
    }
    EXPECT_EQ(theme.text.bodyMedium.family, QStringLiteral("IBMPlexSansArabic"));
    // The style's colour is an optional, so a colour left unset fails this comparison as well.
    EXPECT_EQ(theme.text.bodyMedium.color, colors::color(colors::ink));
    EXPECT_EQ(theme.font.family(), QStringLiteral("IBM Plex Sans Arabic"));
    EXPECT_EQ(theme.palette.color(QPalette::Window), colors::color(colors::page));
    EXPECT_EQ(theme.palette.color(QPalette::WindowText), colors::color(colors::ink));
    EXPECT_EQ(theme.palette.color(QPalette::PlaceholderText), colors::color(colors::hint));
    // Every colour placeholder of the component styles was filled in.
    EXPECT_FALSE(theme.styleSheet.contains(QLatin1Char('%')));
}

TEST(Theme, AppliedOnceItStylesPlainWidgets)
{
    applyTilloraTheme(*qApp);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("IBM Plex Sans Arabic"));
    QPushButton filled(QStringLiteral("Save"));
    filled.resize(120, 48);
    const QImage image = filled.grab().toImage();
    // No variant is set, so this is the default look. The point is halfway along the 120 pixel
    // width and 4 below the top, inside the fill but above the centred label, so no letter can
    // tint it.
    EXPECT_EQ(image.pixelColor(60, 4), colors::color(colors::primary));

    QPushButton outlined(QStringLiteral("Cancel"));
    // Set before the button is polished: Qt does not by itself match a style sheet's property
    // selectors again when a property changes later.
    outlined.setProperty("variant", QStringLiteral("outlined"));
    outlined.resize(120, 48);
    // Applies the style now, so that the size hint read next is that of the styled button.
    outlined.ensurePolished();
    EXPECT_GE(outlined.sizeHint().height(), 48);
    const QImage outlinedImage = outlined.grab().toImage();
    // Row 0 is the border itself, unlike row 4 above, which lies in the fill.
    EXPECT_EQ(outlinedImage.pixelColor(60, 0), colors::color(colors::outline));
}

TEST(Theme, AFocusedButtonDrawsARingInItsOwnShapeAndKeepsItsSizeAndLabel)
{
    applyTilloraTheme(*qApp);
    QWidget page;
    page.setProperty("tilloraRole", QStringLiteral("page"));
    // Lets the style paint the background of the plain page widget, which the corner checks below
    // compare against.
    page.setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // Plain pointers: the layout makes page the parent of the buttons, and page deletes them.
    std::vector<QPushButton*> buttons;
    for (const char* variant : {"filled", "outlined", "text"}) {
        auto* button = new QPushButton(QStringLiteral("Sync now"));
        button->setProperty("variant", QString::fromLatin1(variant));
        button->setObjectName(QString::fromLatin1(variant));
        column->addWidget(button);
        buttons.push_back(button);
    }
    page.resize(320, 240);
    page.show();
    page.activateWindow();
    // A widget only has focus while its window is active, so the hasFocus() check below depends on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // As after Tab: the window shows where the keyboard focus is.
    page.setAttribute(Qt::WA_KeyboardFocusChange);
    const QColor pageColour = colors::color(colors::page);
    for (QPushButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Activating the window may already have focused a button, and the plain picture has to be
        // taken without a ring.
        button->clearFocus();
        QApplication::processEvents();
        const QSize size = button->size();
        // Grabbed from the page and not from the button, so that the pixels outside the rounded
        // corners show the page behind them.
        const QImage plain = page.grab(button->geometry()).toImage();
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(button->hasFocus());
        const QImage focused = page.grab(button->geometry()).toImage();
        EXPECT_EQ(button->size(), size) << "the ring moves the layout";
        EXPECT_NE(focused, plain) << "no focus ring";
        // The corners stay rounded: no square box reaches into them.
        for (const QPoint corner : {QPoint(2, 2), QPoint(size.width() - 3, 2), QPoint(2, size.height() - 3),
                                    QPoint(size.width() - 3, size.height() - 3)})
            EXPECT_EQ(focused.pixelColor(corner), pageColour);
        // The ring follows the edge halfway down the side; inside it, away
        // from the label, nothing else changes (no lighter box).
        EXPECT_NE(focused.pixelColor(1, size.height() / 2), plain.pixelColor(1, size.height() / 2));
        // With 24 pixel margins in a 320 wide page a button is 272 wide, so the first point is at
        // x = 54, y = 6. The ring may change pixel 1 of the side, but has to be over by pixel 8.
        for (const QPoint inside : {QPoint(size.width() / 5, 6), QPoint(8, size.height() / 2)})
            EXPECT_EQ(focused.pixelColor(inside), plain.pixelColor(inside));
        test::saveScreenshot(&page, QStringLiteral("focused_button_") + button->objectName());
    }
    // The loop left the focus on the text button, so it goes back to the filled one. The grab
    // takes in the ring too, so neither ring nor label may have ink-dark pixels.
    buttons[0]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(test::hasInkDarkPixels(page.grab(buttons[0]->geometry()).toImage())) << "the filled button's label is not white";
}

TEST(Theme, DropDownsAndStartAlignedButtonsBeginAtTheWidgetsOwnStartEdge)
{
    // The language sets the direction on the window, not on the application.
    applyTilloraTheme(*qApp);
    // With a right-to-left application, the page's own direction would no longer be what the cases
    // put to the test.
    ASSERT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    enum class Where { left, middle, right };
    struct Case {
        const char* what;
        Qt::LayoutDirection page;
        // Empty means the widget takes the page's direction. A value is set on the widget itself
        // and wins over the page.
        std::optional<Qt::LayoutDirection> own;
        // The third of the widget's width in which the centre of the text must lie.
        Where where;
    } const cases[] = {
        {"drop-down", Qt::LeftToRight, std::nullopt, Where::left},
        {"drop-down", Qt::RightToLeft, std::nullopt, Where::right},
        {"start", Qt::LeftToRight, std::nullopt, Where::left},
        {"start", Qt::RightToLeft, std::nullopt, Where::right},
        {"start", Qt::RightToLeft, Qt::LeftToRight, Where::left},  // a widget set left to right stays so
        {"start with icon", Qt::RightToLeft, std::nullopt, Where::right},  // beside its icon
        {"plain with icon", Qt::RightToLeft, std::nullopt, Where::middle},  // the base style's own places
        {"plain with icon", Qt::LeftToRight, std::nullopt, Where::middle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.page == Qt::RightToLeft ? " in a right-to-left page" : ""));
        QWidget page;
        page.setLayoutDirection(c.page);
        auto* column = new QVBoxLayout(&page);
        QWidget* widget = nullptr;
        // The case's name also builds the widget: "start with icon" matches both the prefix and
        // the suffix and gets alignment and icon, while "plain with icon" gets only the icon.
        const std::string_view what(c.what);
        if (what == "drop-down") {
            auto* box = new QComboBox;
            box->addItems({QStringLiteral("Bank transfer"), QStringLiteral("Cash")});
            widget = box;
        } else {
            auto* button = new QPushButton(QStringLiteral("Bank transfer"));
            button->setProperty("variant", QStringLiteral("outlined"));
            if (what.starts_with("start"))
                button->setProperty("tilloraAlign", QStringLiteral("start"));
            if (what.ends_with("icon")) {
                // A blank white square takes up room beside the text without adding dark strokes
                // of its own.
                QPixmap white(20, 20);
                white.fill(Qt::white);
                button->setIcon(QIcon(white));
            }
            widget = button;
        }
        // This can come before the widget joins the page, because Qt hands a parent's direction
        // down only to children that have none set.
        if (c.own)
            widget->setLayoutDirection(*c.own);
        column->addWidget(widget);
        page.resize(360, 80);
        page.show();
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        // Between the arrow's room at either end.
        const std::optional<double> centre = test::inkCentre(image, 40, image.width() - 40);
        // Without any ink there is no centre, and the value is dereferenced below.
        ASSERT_TRUE(centre);
        // In an image 330 wide the limits are 110 and 220: a centre at 90 counts as left, 165 as
        // middle and 250 as right.
        const double third = image.width() / 3.0;
        const Where where = *centre < third ? Where::left : *centre > 2 * third ? Where::right : Where::middle;
        // The casts make a failure print plain numbers: 0 for left, 1 for middle, 2 for right.
        EXPECT_EQ(int(where), int(c.where)) << *centre << " of " << image.width();
    }
}

TEST(Theme, ALetterSpacingGivenStaysThroughARestyle)
{
    // A style sheet's restyle puts back the font a widget had when first
    // polished; a language switch changes the spacing after that.
    applyTilloraTheme(*qApp);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* caption = new QLabel(QStringLiteral("SYNCHRONIZATION"));
    column->addWidget(caption);
    // Given before the page is shown, so 0.8 is the spacing an early polish can save. A restyle
    // that put that font back would show 0.8 below, where 0.0 is expected.
    TilloraType::brand(12, {.weight = 500, .letterSpacing = 0.8}).applyTo(caption);
    page.show();
    QApplication::processEvents();
    // Qt stores the spacing in fixed-point steps, so 0.8 does not come back exactly. Zero does,
    // which is why the later check needs no tolerance.
    EXPECT_NEAR(caption->font().letterSpacing(), 0.8, 0.05);
    TilloraType::brand(12, {.weight = 500, .letterSpacing = 0.0}).applyTo(caption);
    // The second round replaces the first sheet, so the caption is restyled both when a sheet
    // arrives and when it changes.
    for (const char* sheet : {"QLabel { color: red; }", ""}) {
        SCOPED_TRACE(sheet);
        page.setStyleSheet(QString::fromLatin1(sheet));
        // Repeats by hand the unpolish and polish of a restyle, on top of what setStyleSheet() has
        // set off.
        caption->style()->unpolish(caption);
        caption->style()->polish(caption);
        QApplication::processEvents();
        EXPECT_EQ(caption->font().letterSpacing(), 0.0);
        EXPECT_EQ(caption->font().pixelSize(), 12);
    }
}

TEST(Theme, LogoAssetsRenderAsVectorImages)
{
    for (const char* name : {"logo.svg", "logo-horizontal.svg", "tillora-symbol.svg", "logo-dark.svg",
             "tillora-logo-horizontal-small-color.svg", "icons/check.svg", "icons/translate.svg", "icons/close.svg",
             "icons/chevron-down.svg"}) {
        QSvgRenderer renderer(assetPath(QString::fromLatin1(name)));
        // True only if the file was found and parsed as SVG.
        EXPECT_TRUE(renderer.isValid()) << name;
        // Code that sizes a picture from its default size would get nothing to draw from an empty
        // one.
        EXPECT_FALSE(renderer.defaultSize().isEmpty()) << name;
    }
}

}  // namespace
}  // namespace tillora
