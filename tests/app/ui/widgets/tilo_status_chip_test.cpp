/*
 * Checks the status chip, its tone colours and its dot, mostly by drawing them and looking for
 * colours in parts of the image. A chip starts with a dot or, if one is given, an icon, followed
 * by a label that is cut when space runs out. Arabic pages mirror that order and enlarge the
 * label. The last test draws chips and pills in both languages into one picture.
 */
#include "ui/widgets/tilo_status_chip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "support/screenshot.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/widgets/tilo_dot.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {
namespace {

class TiloStatusChipTest : public ::testing::Test {
protected:
    void SetUp() override { applyTilloraTheme(*qApp); }

    // The chip laid out at its natural size inside a page of one language.
    static QImage render(QWidget& page, TiloStatusChip* chip)
    {
        // The page is sized to its content before it is shown, so the chip is not squeezed and its
        // label stays whole.
        page.adjustSize();
        page.show();
        QApplication::processEvents();
        return chip->grab().toImage();
    }
};

// Looks for one pixel whose red, green and blue each differ by at most 2 from the wanted colour;
// alpha is not compared. Both edges count, so QRect(8, 0, 10, h) covers columns 8 to 17. The area
// has to lie inside the image, since pixelColor has no valid answer outside it.
bool hasColorNear(const QImage& image, const QRect& area, const QColor& wanted)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - wanted.red()) < 3 && qAbs(c.green() - wanted.green()) < 3 && qAbs(c.blue() - wanted.blue()) < 3)
                return true;
        }
    }
    return false;
}

TEST_F(TiloStatusChipTest, ToneColoursAndNames)
{
    const TiloToneColors warning = toneColors(TiloTone::warning);
    // The first byte is alpha, so FF means opaque and the rest is red, green and blue.
    EXPECT_EQ(warning.background, QColor::fromRgba(0xFFFFF3D6));
    EXPECT_EQ(warning.dot, QColor::fromRgba(0xFFF5A800));
    EXPECT_EQ(warning.foreground, QColor::fromRgba(0xFF8A5300));
    EXPECT_EQ(toneColors(TiloTone::success).dot, QColor::fromRgba(0xFF178252));
    EXPECT_EQ(toneColors(TiloTone::error).foreground, QColor::fromRgba(0xFFB42A2A));
    EXPECT_EQ(toneColors(TiloTone::info).background, QColor::fromRgba(0xFFEFF1F6));
    EXPECT_EQ(toneColors(TiloTone::neutral).dot, QColor::fromRgba(0xFF6B6C82));
    EXPECT_EQ(toString(TiloTone::success), QStringLiteral("TiloTone.success"));
    EXPECT_EQ(toString(TiloTone::neutral), QStringLiteral("TiloTone.neutral"));
}

TEST_F(TiloStatusChipTest, DotBeforeTheLabelInTheToneColours)
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* chip = new TiloStatusChip(QStringLiteral("Pending"), TiloTone::warning);
    layout->addWidget(chip);
    const QImage image = render(page, chip);
    const int w = image.width() / int(chip->devicePixelRatioF());
    EXPECT_EQ(chip->labelSize(), 12);
    EXPECT_FALSE(chip->hasIcon());
    // Row 1 lies above the text, so even at mid-width it shows the plain background.
    EXPECT_EQ(image.pixelColor(w / 2, 1), QColor::fromRgba(0xFFFFF3D6));
    // The dot sits at the start, the label text after it.
    EXPECT_TRUE(hasColorNear(image, QRect(8, 0, 10, image.height()), QColor::fromRgba(0xFFF5A800)));
    // The same colour must be missing at the far end; otherwise a dot on the wrong side, or on
    // both, would go unnoticed.
    EXPECT_FALSE(hasColorNear(image, QRect(w - 20, 0, 18, image.height()), QColor::fromRgba(0xFFF5A800)));
    // Starts at column 20, past the dot, so a match here comes from the label.
    EXPECT_TRUE(hasColorNear(image, QRect(20, 0, w - 28, image.height()), QColor::fromRgba(0xFF8A5300)));
}

TEST_F(TiloStatusChipTest, AnIconTakesThePlaceOfTheDot)
{
    QWidget page;
    auto* layout = new QHBoxLayout(&page);
    auto* chip = new TiloStatusChip(QStringLiteral("Offline"), TiloTone::warning, assetIcon(QStringLiteral("close")));
    layout->addWidget(chip);
    const QImage image = render(page, chip);
    EXPECT_TRUE(chip->hasIcon());
    // The icon is drawn in the foreground colour, not the dot's, and is looked for in columns 8 to
    // 23.
    EXPECT_TRUE(hasColorNear(image, QRect(8, 0, 16, image.height()), QColor::fromRgba(0xFF8A5300)));
    // Searches the whole chip, because the icon must replace the dot rather than stand beside it.
    EXPECT_FALSE(hasColorNear(image, QRect(0, 0, image.width(), image.height()), QColor::fromRgba(0xFFF5A800)));
}

TEST_F(TiloStatusChipTest, ArabicGetsALargerLabelAndTheDotOnTheRight)
{
    QWidget page;
    // Set before the chip exists, so the chip takes the language from its page once it is added.
    applyLanguage(&page, QLocale(QLocale::Arabic));
    auto* layout = new QHBoxLayout(&page);
    auto* chip = new TiloStatusChip(QStringLiteral("متزامن"), TiloTone::success);
    layout->addWidget(chip);
    const QImage image = render(page, chip);
    const int w = image.width();
    EXPECT_EQ(chip->labelSize(), 13);
    EXPECT_EQ(chip->layoutDirection(), Qt::RightToLeft);
    // The mirror image of the left-to-right check: columns w - 18 to w - 9 instead of 8 to 17.
    EXPECT_TRUE(hasColorNear(image, QRect(w - 18, 0, 10, image.height()), QColor::fromRgba(0xFF178252)));
    EXPECT_FALSE(hasColorNear(image, QRect(0, 0, 18, image.height()), QColor::fromRgba(0xFF178252)));

    // Switching the page's language updates the chip.
    applyLanguage(&page, QLocale(QLocale::English));
    // 13 drops back to 12 on the existing chip, with no need to build it again.
    EXPECT_EQ(chip->labelSize(), 12);
}

TEST_F(TiloStatusChipTest, ALongLabelIsCutOnOneLine)
{
    const QString label = QStringLiteral("Offline — will retry when back online and then some more words");
    TiloStatusChip chip(label, TiloTone::info);
    // Kept from before the chip is narrowed, to show below that the height does not depend on the
    // width.
    const int natural = chip.sizeHint().height();
    chip.resize(120, natural);
    EXPECT_TRUE(chip.shownLabel().endsWith(QStringLiteral("…")));
    EXPECT_LT(chip.shownLabel().size(), label.size());
    // The minimum height equals the natural one, so a tight layout can take width from the chip
    // but cannot flatten it.
    EXPECT_EQ(chip.minimumSizeHint().height(), natural);
    EXPECT_LT(chip.minimumSizeHint().width(), 120);
    // The size hint comes from the full label, not the cut text; otherwise the chip could not grow
    // back after being narrowed.
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.shownLabel(), label);
}

TEST_F(TiloStatusChipTest, DotIsASixPixelCircle)
{
    TiloDot dot(QColor::fromRgba(0xFF178252));
    EXPECT_EQ(dot.size(), QSize(6, 6));
    EXPECT_EQ(dot.focusPolicy(), Qt::NoFocus);
    const QImage image = dot.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor::fromRgba(0xFF178252));
    // The corner belongs to the 6 by 6 widget but lies outside the circle, so a filled square
    // would fail here.
    EXPECT_NE(image.pixelColor(0, 0), QColor::fromRgba(0xFF178252));
}

// A gallery of every chip and pill in both languages, for a person to look at.
TEST_F(TiloStatusChipTest, GalleryScreenshot)
{
    // The Arabic labels are UTF-16 literals and the English ones UTF-8, which is why they are
    // converted differently below.
    const struct {
        TiloTone tone;
        const char* en;
        const char16_t* ar;
    } chips[] = {
        {TiloTone::success, "Synced", u"متزامن"},
        {TiloTone::warning, "Pending", u"قيد الانتظار"},
        {TiloTone::error, "Conflict", u"تعارض"},
        {TiloTone::info, "Syncing…", u"جارٍ المزامنة…"},
        {TiloTone::neutral, "Not synced yet", u"لم تتم المزامنة بعد"},
    };
    QWidget gallery;
    gallery.setProperty("tilloraRole", QStringLiteral("page"));
    // Asks Qt to paint the background that the style sheet gives the page role.
    gallery.setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(&gallery);
    for (const bool arabic : {false, true}) {
        auto* block = new QWidget;
        // The language is set on the block, not the gallery, so both reading directions fit in one
        // window.
        applyLanguage(block, arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        auto* rows = new QVBoxLayout(block);
        auto* dots = new QHBoxLayout;
        auto* icons = new QHBoxLayout;
        for (const auto& c : chips) {
            const QString label = arabic ? QString::fromUtf16(c.ar) : QString::fromUtf8(c.en);
            dots->addWidget(new TiloStatusChip(label, c.tone));
            icons->addWidget(new TiloStatusChip(label, c.tone, assetIcon(QStringLiteral("check"))));
        }
        // The stretch takes up the spare width, so the chips keep their natural size instead of
        // spreading out.
        dots->addStretch();
        icons->addStretch();
        rows->addLayout(dots);
        rows->addLayout(icons);
        auto* narrow = new TiloStatusChip(arabic ? QStringLiteral("غير متصل — ستتم إعادة المحاولة عند عودة الاتصال")
                                                 : QStringLiteral("Offline — will retry when back online"),
            TiloTone::warning);
        // Caps the width below what the long text needs, so the picture also shows a cut label.
        narrow->setMaximumWidth(170);
        rows->addWidget(narrow);
        auto* pills = new QHBoxLayout;
        pills->addWidget(new TiloPill(arabic ? QStringLiteral("عام") : QStringLiteral("General"), true, [] {},
            assetIcon(QStringLiteral("check"))));
        pills->addWidget(new TiloPill(arabic ? QStringLiteral("المظهر") : QStringLiteral("Appearance"), false, [] {},
            assetIcon(QStringLiteral("translate"))));
        pills->addWidget(new TiloPill(arabic ? QStringLiteral("البريد") : QStringLiteral("Mail"), false, [] {}));
        pills->addStretch();
        rows->addLayout(pills);
        column->addWidget(block);
    }
    gallery.resize(760, 340);
    // Nothing is asserted about the look: the test draws the picture and leaves the judgement to
    // the viewer.
    test::saveScreenshot(&gallery, QStringLiteral("status_chips_and_pills"));
}

}  // namespace
}  // namespace tillora
