/*
 * Checks a pill-shaped button by reading pixels from its rendered image and by sending it clicks
 * and keys. The pill runs its callback when activated but does not change its own selection; that
 * is up to the code that owns it.
 */
#include "ui/widgets/tilo_pill.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {
namespace {

class TiloPillTest : public ::testing::Test {
protected:
    void SetUp() override { applyTilloraTheme(*qApp); }
};

TEST_F(TiloPillTest, SelectedIsDarkUnselectedIsWhiteWithAGreyBorder)
{
    TiloPill selected(QStringLiteral("General"), true, [] {}, assetIcon(QStringLiteral("check")));
    TiloPill plain(QStringLiteral("General"), false, [] {}, assetIcon(QStringLiteral("check")));
    for (TiloPill* pill : {&selected, &plain})
        pill->resize(pill->sizeHint());
    const QImage dark = selected.grab().toImage();
    const QImage light = plain.grab().toImage();
    const int midY = dark.height() / 2;
    // x = 8 falls in the padding before the content, so this reads the bare fill. Row 0 further
    // down reads the border.
    EXPECT_EQ(dark.pixelColor(8, midY), colors::color(colors::ink));
    EXPECT_EQ(light.pixelColor(8, midY), colors::color(colors::white));
    EXPECT_EQ(light.pixelColor(light.width() / 2, 0), colors::color(colors::outlineVariant));
    EXPECT_EQ(dark.pixelColor(dark.width() / 2, 0), colors::color(colors::ink));
    // Content in the foreground colour: white on the dark pill.
    bool whiteContent = false;
    // Scans the middle row between the side paddings and stops at the first pure white pixel,
    // which can come from the icon or the label.
    for (int x = 14; x < dark.width() - 14 && !whiteContent; ++x)
        whiteContent = dark.pixelColor(x, midY) == colors::color(colors::white);
    EXPECT_TRUE(whiteContent);
    EXPECT_GE(plain.height(), 44);
    EXPECT_GE(TiloPill(QString(), false, {}).sizeHint().width(), 44);
}

TEST_F(TiloPillTest, ATapRunsTheActionAndLeavesTheSelectionToTheOwner)
{
    int taps = 0;
    TiloPill pill(QStringLiteral("Mail"), false, [&taps] { ++taps; });
    pill.resize(pill.sizeHint());
    pill.show();
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // A checkable Qt button normally flips when clicked, so this makes sure the tap left the state
    // alone.
    EXPECT_FALSE(pill.isSelected());
    pill.setFocus();
    // Space activates a focused button, so the keyboard takes the same path as the mouse.
    QTest::keyClick(&pill, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    pill.setSelected(true);
    EXPECT_TRUE(pill.isSelected());
    EXPECT_TRUE(pill.isCheckable());  // announced as selected
}

TEST_F(TiloPillTest, ALongLabelIsCut)
{
    TiloPill pill(QStringLiteral("Currency rate exchange service settings"), false, [] {});
    // 120 pixels are too few for this label, so the shown text must end in an ellipsis.
    pill.resize(120, 44);
    EXPECT_TRUE(pill.shownLabel().endsWith(QStringLiteral("…")));
}

}  // namespace
}  // namespace tillora
