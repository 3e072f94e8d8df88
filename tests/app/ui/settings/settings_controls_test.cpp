/*
 * Exercises the settings widgets one at a time, then the multi-select sheet inside an overlay
 * host. Widgets report to lambdas that write into local variables, so a test can tell a user's
 * action, which is reported, from a value set by the owner, which is only shown. The sheet tests
 * follow one cycle: open() starts a task, simulated input closes the sheet, and answer() runs that
 * task to its result. Fades are stepped with a manual clock instead of real waiting.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "async/manual_clock.h"
#include "support/run_task.h"
#include "ui/overlay/overlay_host.h"
#include "ui/settings/multi_select_sheet.h"
#include "ui/settings/settings_dimmed.h"
#include "ui/settings/settings_image_field.h"
#include "ui/settings/settings_password_field.h"
#include "ui/settings/settings_responsive_row.h"
#include "ui/settings/settings_save_bar.h"
#include "ui/settings/settings_switch_tile.h"
#include "ui/theme.h"
#include "ui/widgets/cloud_image_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {
namespace {

class SettingsControlsTest : public ::testing::Test {
protected:
    // The theme is in place before a test creates its widgets, so sizes are measured with it
    // applied.
    void SetUp() override { applyTilloraTheme(*qApp); }

    // Events are processed after show() so that the layout has settled before a test reads
    // positions or sizes. Ownership goes back to the caller, and the widget is destroyed at the
    // end of the test.
    template <class W>
    std::unique_ptr<W> shown(std::unique_ptr<W> widget, QSize size = {600, 200})
    {
        widget->resize(size);
        widget->show();
        QApplication::processEvents();
        return widget;
    }

    // No widget is handed this clock, yet advancing it moves the fade in the dimming test; it has
    // to exist before the widget does.
    ManualClock clock;
};

TEST_F(SettingsControlsTest, ARowOfEditorsStacksBelowItsBreakpoint)
{
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    // One pixel under the breakpoint of 520, so the editors stack and each may take the whole
    // width.
    auto row = shown(std::make_unique<SettingsResponsiveRow>(std::vector<QWidget*>{first, second}), {519, 200});
    EXPECT_FALSE(row->isRow());
    EXPECT_EQ(first->width(), 519);
    EXPECT_GT(second->y(), first->y());

    // Exactly at the breakpoint the row form applies. If the editors fill the row, each gets (520
    // - 14) / 2 = 253 pixels and the second starts at 267.
    row->resize(520, 200);
    QApplication::processEvents();
    EXPECT_TRUE(row->isRow());
    EXPECT_EQ(first->y(), second->y()) << "tops aligned";
    EXPECT_EQ(first->width(), second->width()) << "equal shares";
    EXPECT_EQ(second->x() - (first->x() + first->width()), 14) << "the gap";

    auto lone = shown(std::make_unique<SettingsResponsiveRow>(std::vector<QWidget*>{new QLineEdit}), {900, 80});
    EXPECT_FALSE(lone->isRow()) << "one child is simply at full width";
    // A single child adds no gap to the height, and an empty row asks for no height at all.
    EXPECT_EQ(lone->heightForWidth(900), lone->findChild<QLineEdit*>()->sizeHint().height());
    EXPECT_EQ(SettingsResponsiveRow({}).heightForWidth(600), 0);
}

TEST_F(SettingsControlsTest, ASwitchRowTogglesOncePerTapOnTheSwitchOrBesideIt)
{
    // Declared before the tile because the callback holds a reference to it and must not outlive
    // it.
    std::vector<bool> reported;
    auto tile = shown(std::make_unique<SettingsSwitchTile>(QStringLiteral("Auto refresh enabled"), QStringLiteral("Help"),
                                                           false, [&](bool on) { reported.push_back(on); }));
    QTest::mouseClick(tile->label(), Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<bool>{true}) << "beside the switch: the opposite of the value";
    EXPECT_TRUE(tile->toggle()->isChecked());
    QTest::mouseClick(tile->toggle(), Qt::LeftButton);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(reported, (std::vector<bool>{true, false})) << "the switch: its new value";
    // Aimed at the tile itself, 4 pixels from its left edge, to show that the row reacts there as
    // well as on its label.
    QTest::mouseClick(tile.get(), Qt::LeftButton, {}, QPoint(4, tile->height() / 2));
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true}));
    tile->setValue(false);
    EXPECT_EQ(reported.size(), 3u) << "the owner's value is shown, not reported";
    EXPECT_FALSE(tile->toggle()->isChecked());
}

TEST_F(SettingsControlsTest, ASecretIsMaskedUntilShownAndReportsEveryChange)
{
    QStringList reported;
    // The empty third text is the help line; with none given, help() must return null rather than
    // an empty label.
    auto field = shown(std::make_unique<SettingsPasswordField>(QStringLiteral("secret_mail_1_mail_password"),
                                                               QStringLiteral("Mail password"), QString(),
                                                               QStringLiteral("abc"),
                                                               [&](const QString& text) { reported << text; }));
    QLineEdit* input = field->input();
    EXPECT_EQ(input->objectName(), QStringLiteral("secret_mail_1_mail_password"));
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    // The tooltip names what the next press will do, not the current state: a masked field offers
    // Show, a readable one offers Hide.
    EXPECT_EQ(field->eye()->toolTip(), QStringLiteral("Show"));
    EXPECT_EQ(field->help(), nullptr);
    field->eye()->trigger();
    EXPECT_EQ(input->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->eye()->toolTip(), QStringLiteral("Hide"));
    field->eye()->trigger();
    EXPECT_TRUE(field->isMasked());
    EXPECT_TRUE(input->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));

    input->setFocus();
    // Puts the cursor after abc without selecting it. With the text selected, the d would replace
    // it and the first report would be d instead of abcd.
    input->end(false);
    QTest::keyClicks(input, QStringLiteral("d"));
    QTest::keyClick(input, Qt::Key_Backspace);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("abcd"), QStringLiteral("abc")}));
}

TEST_F(SettingsControlsTest, TheSaveBarShowsTheMarkAndItsButtons)
{
    int saves = 0;
    int discards = 0;
    auto bar = shown(std::make_unique<SettingsSaveBar>([&] { ++saves; }), {700, 64});
    // isHidden() asks about the widget's own hidden flag, so the answer doesn't depend on whether
    // its parents are on screen.
    EXPECT_TRUE(bar->unsavedMark()->isHidden());
    EXPECT_TRUE(bar->discardButton()->isHidden());
    QTest::mouseClick(bar->saveButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 1) << "Save works with nothing changed";

    // The arguments are busy, unsaved and the discard action. An empty action hides the discard
    // button even though there are unsaved changes.
    bar->setState(false, true, {});
    EXPECT_FALSE(bar->unsavedMark()->isHidden()) << "the mark shows without a discard action";
    EXPECT_TRUE(bar->discardButton()->isHidden());

    bar->setState(false, true, [&] { ++discards; });
    EXPECT_FALSE(bar->discardButton()->isHidden());
    QTest::mouseClick(bar->discardButton(), Qt::LeftButton);
    EXPECT_EQ(discards, 1);

    // Busy wins over unsaved: both buttons are disabled although a discard action is present, and
    // the click below must leave the save count at 1.
    bar->setState(true, true, [&] { ++discards; });
    EXPECT_FALSE(bar->saveButton()->isEnabled());
    EXPECT_FALSE(bar->discardButton()->isEnabled());
    QTest::mouseClick(bar->saveButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    // The minimum size of 64 by 44 is checked in the busy state, so a change of the button's
    // content must not shrink it.
    EXPECT_GE(bar->saveButton()->width(), 64);
    EXPECT_GE(bar->saveButton()->height(), 44);
}

TEST_F(SettingsControlsTest, TheImageFieldShowsWhatItHolds)
{
    int picks = 0;
    auto field = shown(std::make_unique<SettingsImageField>(QStringLiteral("Logo"), QStringLiteral("JPG or PNG"),
                                                            [&] { ++picks; }));
    EXPECT_EQ(field->pickButton()->text(), QStringLiteral("Choose image"));
    EXPECT_EQ(field->previewGlyph(), glyphs::image);
    EXPECT_TRUE(field->selectedMark()->isHidden());

    // The arguments are the address, whether an image is held, and busy. With an image but no
    // address there is nothing to draw, so the glyph and the mark stand in for the picture.
    field->setState(std::nullopt, true, false);
    EXPECT_EQ(field->previewGlyph(), glyphs::checkCircle) << "an image id without an address";
    EXPECT_EQ(field->pickButton()->text(), QStringLiteral("Replace image"));
    EXPECT_FALSE(field->selectedMark()->isHidden());
    EXPECT_EQ(field->selectedMark()->text(), QStringLiteral("Selected"));
    QTest::mouseClick(field->pickButton(), Qt::LeftButton);
    EXPECT_EQ(picks, 1);

    // Nothing answers on port 1: the picture can't be shown and the check stays.
    field->setState(QStringLiteral("http://127.0.0.1:1/logo.png"), true, true);
    EXPECT_TRUE(field->selectedMark()->isHidden()) << "an address: no \"Selected\"";
    EXPECT_FALSE(field->pickButton()->isEnabled()) << "busy while an upload runs";
    QTest::mouseClick(field->pickButton(), Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    // Loading ends asynchronously, so the test waits for it to finish either way and only then
    // checks which way it went.
    ASSERT_TRUE(test::waitUntil([&] { return field->preview()->state() != CloudImageView::State::loading; }));
    EXPECT_EQ(field->preview()->state(), CloudImageView::State::broken);

    field->setState(QStringLiteral("/storage/media/7/logo.png"), true, false);
    ASSERT_TRUE(test::waitUntil([&] { return field->preview()->state() == CloudImageView::State::broken; }))
        << "only http and https are fetched";
}

TEST_F(SettingsControlsTest, ADimmedEditorFadesButStillTakesTyping)
{
    // The editor is handed to the dimmer, which changes opacity only: input stays enabled, so a
    // value can be prepared while its condition is off.
    auto* input = new QLineEdit;
    auto dimmer = shown(std::make_unique<SettingsDimmed>(true, input));
    EXPECT_DOUBLE_EQ(dimmer->opacity(), 0.45);
    QTest::keyClicks(input, QStringLiteral("15000"));
    EXPECT_EQ(input->text(), QStringLiteral("15000"));

    dimmer->setDimmed(false);
    // Half of the 150 ms fade. The value is only required to lie strictly between the ends, so the
    // test does not depend on the easing curve.
    clock.advance(std::chrono::milliseconds(75));
    EXPECT_GT(dimmer->opacity(), 0.45);
    EXPECT_LT(dimmer->opacity(), 1.0);
    // The clock now stands at 175 ms, past the end, and the opacity must rest at exactly 1.0
    // without overshooting.
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_DOUBLE_EQ(dimmer->opacity(), 1.0) << "150 ms later";
}

// Adds a host and a fixed option list to the base fixture. Each open() is paired with one
// answer(), after the sheet has been closed by Done, Escape or a drag.
class MultiSelectSheetTest : public SettingsControlsTest {
protected:
    void SetUp() override
    {
        // The base step applies the theme and must come before the host is shown. A host height of
        // 1000 makes the shares easy to read: 75 % is 750 pixels.
        SettingsControlsTest::SetUp();
        host.resize(800, 1000);
        host.setPage(new QWidget);
        host.show();
        QApplication::processEvents();
    }

    // Opens the sheet on the host; the answer arrives in `answer`.
    MultiSelectSheet* open(QStringList selected)
    {
        auto* sheet = new MultiSelectSheet(QStringLiteral("Supported countries"), options, std::move(selected));
        // The task is kept in a member because the sheet is still open when this method returns;
        // answer() collects it later.
        opening.emplace(host.showSheet(sheet));
        QApplication::processEvents();
        return sheet;
    }
    // Needs an earlier open(), since it dereferences the stored task. The member is emptied before
    // the task runs, which leaves it ready for the next open(). A result of nullopt means the
    // sheet closed without Done, while an empty list would be a real choice of nothing.
    std::optional<QStringList> answer()
    {
        auto task = std::move(*opening);
        opening.reset();
        return test::runTask(std::move(task));
    }
    // Gives the ids of the rows that pass the search, in display order, by cutting the prefix from
    // the object name: multi_select_option.SA becomes SA.
    QStringList shownIds(MultiSelectSheet& sheet) const
    {
        QStringList ids;
        for (QCheckBox* row : sheet.shownRows())
            ids << row->objectName().mid(QStringLiteral("multi_select_option.").size());
        return ids;
    }
    // Returns null for an id that has no option, so use it only with ids from the list below.
    QCheckBox* row(MultiSelectSheet& sheet, const char* id)
    {
        return sheet.findChild<QCheckBox*>(QStringLiteral("multi_select_option.") + QLatin1String(id));
    }

    // Declared before the pending task, so that at teardown the task is destroyed first and the
    // host it was started on is still alive.
    OverlayHost host;
    // The order matters to shownIds(), and the two spaces in the last label are deliberate: the
    // search test relies on them.
    std::vector<SettingOption> options{{QStringLiteral("SA"), QStringLiteral("Saudi Arabia")},
                                       {QStringLiteral("AE"), QStringLiteral("United Arab Emirates")},
                                       {QStringLiteral("EG"), QStringLiteral("Egypt")},
                                       {QStringLiteral("GB"), QStringLiteral("Great  Britain")}};
    std::optional<QCoro::Task<std::optional<QStringList>>> opening;
};

TEST_F(MultiSelectSheetTest, DoneGivesTheOpeningIdsInOrderThenTheAddedOnes)
{
    MultiSelectSheet* sheet = open({QStringLiteral("AE"), QStringLiteral("XX"), QStringLiteral("SA")});
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("3")) << "an id no option names stays chosen";
    EXPECT_NEAR(sheet->height(), 1000 * 0.75, 1.0) << "opens at 75 % of the height";
    EXPECT_TRUE(row(*sheet, "AE")->isChecked());
    EXPECT_FALSE(row(*sheet, "EG")->isChecked());

    // The choice goes from AE, XX, SA to AE, XX, SA, EG, then to XX, SA, EG, and ends as XX, SA,
    // EG, AE. Adding an id again does not restore its old place.
    QTest::mouseClick(row(*sheet, "EG"), Qt::LeftButton);
    QTest::mouseClick(row(*sheet, "AE"), Qt::LeftButton);  // removed …
    QTest::mouseClick(row(*sheet, "AE"), Qt::LeftButton);  // … and added again: now at the end
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("4"));
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_EQ(answer(), (QStringList{QStringLiteral("XX"), QStringLiteral("SA"), QStringLiteral("EG"), QStringLiteral("AE")}));
}

TEST_F(MultiSelectSheetTest, DoneWithNothingChangedGivesTheSameIdsAndOtherWaysOutGiveNothing)
{
    MultiSelectSheet* sheet = open({QStringLiteral("EG"), QStringLiteral("SA")});
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    // The opening order is returned, not the order of the options, where SA comes before EG.
    EXPECT_EQ(answer(), (QStringList{QStringLiteral("EG"), QStringLiteral("SA")}));

    sheet = open({QStringLiteral("EG")});
    // This change has to be dropped: leaving by Escape gives nullopt, neither the new choice nor
    // the opening one.
    QTest::mouseClick(row(*sheet, "SA"), Qt::LeftButton);
    QTest::keyClick(sheet->searchField(), Qt::Key_Escape);
    EXPECT_EQ(answer(), std::nullopt) << "the back action";

    sheet = open({});
    // The argument is a share of the host's height, so 0.9 gives 900 pixels; the 2.0 below is held
    // at 950.
    sheet->dragTo(0.9);
    QApplication::processEvents();
    EXPECT_NEAR(sheet->height(), 1000 * 0.9, 1.0);
    sheet->dragTo(2.0);
    QApplication::processEvents();
    EXPECT_NEAR(sheet->height(), 1000 * 0.95, 1.0) << "at most 95 %";
    sheet->dragTo(0.3);
    EXPECT_EQ(answer(), std::nullopt) << "dragged down below 40 %";
}

TEST_F(MultiSelectSheetTest, TheSearchMatchesLabelsAsTyped)
{
    MultiSelectSheet* sheet = open({QStringLiteral("SA")});
    QTest::keyClicks(sheet->searchField(), QStringLiteral("ARAB"));
    // ARAB is found inside both Saudi Arabia and United Arab Emirates, and the matches keep the
    // order of the options.
    EXPECT_EQ(shownIds(*sheet), (QStringList{QStringLiteral("SA"), QStringLiteral("AE")})) << "in any case";
    sheet->setSearch(QStringLiteral(" britain"));
    EXPECT_EQ(shownIds(*sheet), QStringList{QStringLiteral("GB")}) << "leading spaces are kept and must match";
    // Egypt has no space before it, so the untrimmed text finds nothing. Trimming it would show EG
    // and hide the empty notice checked below.
    sheet->setSearch(QStringLiteral(" egypt"));
    EXPECT_TRUE(shownIds(*sheet).isEmpty());
    EXPECT_FALSE(sheet->noResults()->isHidden());
    EXPECT_EQ(sheet->noResults()->text(), QStringLiteral("No results"));
    sheet->setSearch(QString());
    EXPECT_EQ(shownIds(*sheet).size(), 4);
    EXPECT_TRUE(row(*sheet, "SA")->isChecked()) << "the choice survives the search";
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_EQ(answer(), QStringList{QStringLiteral("SA")});
}

}  // namespace
}  // namespace tillora
