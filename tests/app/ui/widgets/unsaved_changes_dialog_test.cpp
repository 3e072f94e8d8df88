/*
 * Drives the unsaved-changes dialog with mouse clicks and key presses inside a test window and
 * checks which decision its coroutine hands back. The fixture puts up a plain page; ask() then
 * starts the question and keeps the panel that came up. The tests that open the dialog close it
 * first and only then run the task to its end, so the answer is already given when it is read. The
 * last test asks from a widget outside any host, where there is nothing to open.
 */
#include "ui/widgets/unsaved_changes_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/ui/screens/screen_fixture.h"
#include "support/run_task.h"

namespace tillora {
namespace {

class UnsavedChangesDialogTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        page->setAttribute(Qt::WA_StyledBackground);
        present(page);
    }

    // Asks as an editor does; the dialog is open when this returns.
    QCoro::Task<std::optional<UnsavedDecision>> ask()
    {
        // A QCoro task starts at once and runs up to its first suspension, which is why the panel
        // can be looked up on the next line before anything awaits the task.
        auto task = showUnsavedChangesDialog(host->page());
        // Null when no panel came up or the top one is of another class, so the tests assert on it
        // first.
        dialog = qobject_cast<UnsavedChangesDialog*>(host->topPanel());
        return task;
    }

    // Where a button lies in the window.
    QRect placed(const QWidget* widget) const
    {
        // Window coordinates make widgets with different parents comparable.
        return QRect(widget->mapTo(host.get(), QPoint(0, 0)), widget->size());
    }

    // Replaced by each ask(); the tests leave it alone once the dialog has closed.
    UnsavedChangesDialog* dialog = nullptr;
};

TEST_F(UnsavedChangesDialogTest, EachButtonGivesItsAnswerAndAClickBesideItGivesNone)
{
    struct Case {
        const char* name;
        std::function<void(UnsavedChangesDialog&, QWidget& window)> act;
        std::optional<UnsavedDecision> answer;
    };
    const Case cases[] = {
        {"Save changes", [](auto& d, auto&) { QTest::mouseClick(d.saveButton(), Qt::LeftButton); },
         UnsavedDecision::save},
        {"Discard changes", [](auto& d, auto&) { QTest::mouseClick(d.discardButton(), Qt::LeftButton); },
         UnsavedDecision::discard},
        {"Cancel", [](auto& d, auto&) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); }, std::nullopt},
        {"a click beside it",
         [](auto&, QWidget& window) { QTest::mouseClick(window.childAt(5, 5), Qt::LeftButton, {}, QPoint(2, 2)); },
         std::nullopt},
        {"Escape", [](auto&, auto&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = ask();
        ASSERT_NE(dialog, nullptr);
        // The act comes before the wait, since nothing would press a button while the task is
        // being run.
        c.act(*dialog, *host);
        EXPECT_EQ(test::runTask(std::move(answer)), c.answer);
        QApplication::processEvents();
        EXPECT_TRUE(host->openPanels().empty()) << "the dialog closed itself";
    }
}

TEST_F(UnsavedChangesDialogTest, TheButtonsKeepTheirOrderAtTheEndOfTheRowInBothLanguages)
{
    struct Case {
        const char* language;
        const char* title;
        const char* cancel;
        const char* discard;
        const char* save;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"en", "Unsaved changes", "Cancel", "Discard changes", "Save changes", false},
        {"ar", "تغييرات غير محفوظة", "إلغاء", "تجاهل التغييرات", "حفظ التغييرات", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(QString::fromLatin1(c.language));
        auto answer = ask();
        ASSERT_NE(dialog, nullptr);
        // Pending layout work has to be done before positions and sizes are read.
        QApplication::processEvents();
        const AppLocalizations l10n(QString::fromLatin1(c.language));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("unsaved_changes_title"))->text(), QString::fromUtf8(c.title));
        // The body is compared with the translation table, while the title and buttons are
        // compared with words written out in the cases.
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("unsaved_changes_body"))->text(),
            l10n.t(QStringLiteral("You have unsaved changes. Save them before leaving?")));
        EXPECT_EQ(dialog->cancelButton()->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dialog->discardButton()->text(), QString::fromUtf8(c.discard));
        EXPECT_EQ(dialog->saveButton()->text(), QString::fromUtf8(c.save));

        const QRect cancel = placed(dialog->cancelButton());
        const QRect discard = placed(dialog->discardButton());
        const QRect save = placed(dialog->saveButton());
        const QRect panel = placed(dialog);
        if (c.rightToLeft) {
            // Read from the right: Cancel, Discard, Save; the row ends on the left.
            EXPECT_GT(cancel.left(), discard.right());
            EXPECT_GT(discard.left(), save.right());
            EXPECT_LT(save.left() - panel.left(), 40);
        } else {
            // QRect::right() is left + width - 1, so buttons that just touch pass too: a button at
            // 0 with width 88 has right 87, and the next may start at 88.
            EXPECT_LT(cancel.right(), discard.left());
            EXPECT_LT(discard.right(), save.left());
            EXPECT_LT(panel.right() - save.right(), 40);
        }
        EXPECT_GE(cancel.width(), 88);
        EXPECT_GE(discard.width(), 88);
        EXPECT_GE(save.width(), 112);
        EXPECT_GE(save.height(), 44);
        shoot(QStringLiteral("unsaved_changes_dialog_%1").arg(QLatin1String(c.language)));
        // Closes the dialog without a decision, so the task can finish and the next language
        // starts with no panel open.
        dialog->dismiss();
        EXPECT_EQ(test::runTask(std::move(answer)), std::nullopt);
    }
}

TEST_F(UnsavedChangesDialogTest, WithoutAHostThereIsNoAnswerAndNoFailure)
{
    QWidget loose;
    EXPECT_EQ(test::runTask(showUnsavedChangesDialog(&loose)), std::nullopt);
}

}  // namespace
}  // namespace tillora
