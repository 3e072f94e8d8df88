/*
 * Opens the language dialog over a real overlay host and checks the cards, the answer it gives and
 * what a choice changes. start() sets up the container, the page with the toggle and the binding
 * that turns the window; open() then shows the dialog and returns a task that ends when it closes.
 * A test clicks a card or a closing button first and runs the task after that, then looks at the
 * locale provider, the saved file and the layout direction.
 */
#include "ui/widgets/language_dialog.h"

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/locale_store.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/widgets/language_toggle.h"

namespace tillora {
namespace {

class LanguageDialogTest : public ::testing::Test {
protected:
    // Takes the language the application would start with. It is not limited to the languages on
    // offer, which the French case relies on.
    void start(std::optional<QString> initial)
    {
        applyTilloraTheme(*qApp);
        // The support folder is redirected before the container exists, so that a saved language
        // lands in the temporary folder.
        ASSERT_EQ(folder.initialize(), std::nullopt);
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{initialLocaleProvider.overrideWithValue(std::move(initial))});
        host = std::make_unique<OverlayHost>();
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        page->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(page);
        toggle = new LanguageToggle(*container);
        layout->addWidget(toggle, 0, Qt::AlignTop | Qt::AlignRight);
        layout->addStretch();
        host->setPage(page);
        // The subscription is kept in a member because the host follows the language only as long
        // as it lives.
        binding = bindLanguage(*container, host.get());
        host->resize(900, 600);
        host->show();
        // Qt reports a focus widget only for the active window, and the focus checks depend on
        // that.
        QApplication::setActiveWindow(host.get());
        QApplication::processEvents();
    }

    // Opens the dialog as the shell's language button does.
    QCoro::Task<std::optional<QString>> open()
    {
        // The task runs up to its first wait as soon as it is called, so the dialog is already on
        // top when the next line looks for it. The pointer is null if something else is there.
        auto task = showLanguageDialog(*container, host->page());
        dialog = qobject_cast<LanguageDialog*>(host->topPanel());
        return task;
    }

    // Needs open() to have set the dialog. Returns null for a code that has no card.
    LanguageCard* card(const char* code) const
    {
        return dialog->findChild<LanguageCard*>(QStringLiteral("language_card_") + QLatin1String(code));
    }

    QString savedLanguage() const
    {
        QFile file(folder.primary() + QStringLiteral("/tillora_locale"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<none>");
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    test::TempSupportFolder folder;
    // Members are destroyed in reverse order, so the container outlives the host, whose widgets
    // refer to it, and the binding goes before both.
    std::unique_ptr<state::Container> container;
    std::unique_ptr<OverlayHost> host;
    state::Subscription binding;
    LanguageToggle* toggle = nullptr;
    LanguageDialog* dialog = nullptr;
};

TEST_F(LanguageDialogTest, EnglishInterfaceShowsArabicUnderItsOwnName)
{
    start(QStringLiteral("en"));
    auto result = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("language_dialog_title"))->text(), QStringLiteral("Language"));
    ASSERT_EQ(dialog->cards().size(), 2u);
    EXPECT_TRUE(card("en")->isSelected());
    EXPECT_FALSE(card("ar")->isSelected());
    EXPECT_EQ(QApplication::focusWidget(), card("en")) << "the selected card takes the keyboard";
    // A card's second line gives the language's name in the interface language. It is left empty
    // when that equals the name on the first line, as for English in an English interface.
    EXPECT_EQ(card("en")->secondLine(), QString());
    EXPECT_EQ(card("ar")->secondLine(), QStringLiteral("Arabic"));
    EXPECT_EQ(card("en")->accessibleName(), QStringLiteral("English, Selected"));
    EXPECT_EQ(card("ar")->accessibleName(), QStringLiteral("العربية, Arabic"));
    EXPECT_GE(card("ar")->height(), 60);
    EXPECT_GE(dialog->width(), 272);
    EXPECT_LE(dialog->width(), 400);
    test::saveScreenshot(host.get(), QStringLiteral("language_dialog_en"));

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("language_dialog_cancel")), Qt::LeftButton);
    // Cancelling answers with no value, which callers can tell from choosing the current language.
    // Neither the provider nor the file changes.
    EXPECT_EQ(test::runTask(std::move(result)), std::nullopt);
    EXPECT_EQ(container->read(localeProvider), QStringLiteral("en"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("<none>"));
}

TEST_F(LanguageDialogTest, ArabicInterfaceShowsTheTranslatedEnglishName)
{
    start(QStringLiteral("ar"));
    // The window is already turned here, before any choice is made, so the binding also applies
    // the language it starts with.
    EXPECT_EQ(host->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(toggle->text(), QStringLiteral("العربية"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("اللغة"));
    auto result = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("language_dialog_title"))->text(), QStringLiteral("اللغة"));
    EXPECT_TRUE(card("ar")->isSelected());
    EXPECT_EQ(QApplication::focusWidget(), card("ar"));
    EXPECT_EQ(card("en")->secondLine(), QStringLiteral("الإنجليزية"));
    EXPECT_EQ(card("ar")->secondLine(), QString()) << "the Arabic name of Arabic is its own name";
    EXPECT_EQ(card("ar")->accessibleName(), QStringLiteral("العربية, محدد"));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("language_dialog_cancel"))->text(), QStringLiteral("إلغاء"));
    test::saveScreenshot(host.get(), QStringLiteral("language_dialog_ar"));

    // The close button must give the same empty answer as Cancel.
    QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("language_dialog_close")), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(result)), std::nullopt);
    EXPECT_EQ(container->read(localeProvider), QStringLiteral("ar"));
}

TEST_F(LanguageDialogTest, ChoosingTheCurrentLanguageClosesWithoutSaving)
{
    start(QStringLiteral("en"));
    int changes = 0;
    // The subscription is held in a variable so that it keeps counting until the test ends; a
    // write to the provider would raise the count.
    auto watch = container->listen(localeProvider, [&](const auto&, const auto&) { ++changes; });
    auto result = open();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(card("en"), Qt::LeftButton);
    // The answer is the chosen code although nothing changed, unlike the empty answer of a
    // cancelled dialog.
    EXPECT_EQ(test::runTask(std::move(result)), std::optional<QString>(QStringLiteral("en")));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(savedLanguage(), QStringLiteral("<none>"));
    EXPECT_TRUE(host->openPanels().empty());
}

TEST_F(LanguageDialogTest, ChoosingAnotherLanguageSavesItAndTurnsTheWindow)
{
    start(QStringLiteral("en"));
    auto result = open();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(card("ar"), Qt::LeftButton);
    EXPECT_EQ(test::runTask(std::move(result)), std::optional<QString>(QStringLiteral("ar")));
    EXPECT_EQ(container->read(localeProvider), QStringLiteral("ar"));
    EXPECT_EQ(savedLanguage(), QStringLiteral("ar"));
    EXPECT_EQ(host->layoutDirection(), Qt::RightToLeft);
    // The toggle sits inside the host's page, so its direction shows that the change reaches the
    // widgets below the window.
    EXPECT_EQ(toggle->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(toggle->text(), QStringLiteral("العربية"));
    EXPECT_EQ(l10nOf(toggle).t(QStringLiteral("sync_now")), QStringLiteral("مزامنة الآن"));
}

TEST_F(LanguageDialogTest, ALanguageOutsideTheOptionsSelectsNoCard)
{
    start(QStringLiteral("fr"));
    // The toggle falls back to English for a language it does not offer, but the dialog does not
    // pretend that English is selected.
    EXPECT_EQ(toggle->text(), QStringLiteral("English"));
    auto result = open();
    ASSERT_TRUE(dialog);
    for (LanguageCard* each : dialog->cards())
        EXPECT_FALSE(each->isSelected()) << each->option().code.toStdString();
    dialog->dismiss();
    EXPECT_EQ(test::runTask(std::move(result)), std::nullopt);
}

TEST_F(LanguageDialogTest, TheToggleOpensTheDialogAndAClickOutsideKeepsItOpen)
{
    start(QStringLiteral("en"));
    EXPECT_EQ(toggle->text(), QStringLiteral("English"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Language"));
    EXPECT_GE(toggle->height(), 44);
    QTest::mouseClick(toggle, Qt::LeftButton);
    dialog = qobject_cast<LanguageDialog*>(host->topPanel());
    ASSERT_TRUE(dialog);
    // The toggle sits at the top right, so the bottom left corner hits neither it nor a card.
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(10, host->height() - 10));
    QApplication::processEvents();
    EXPECT_EQ(host->topPanel(), dialog);
    QTest::mouseClick(card("ar"), Qt::LeftButton);
    // The toggle opened the dialog itself and the test holds no task for it, so it waits for the
    // panel list to empty instead.
    test::waitUntil([&] { return host->openPanels().empty(); });
    EXPECT_EQ(container->read(localeProvider), QStringLiteral("ar"));
}

TEST_F(LanguageDialogTest, CardFrameFollowsSelectionFocusAndPress)
{
    start(QStringLiteral("en"));
    auto result = open();
    ASSERT_TRUE(dialog);
    LanguageCard* selected = card("en");
    LanguageCard* other = card("ar");
    EXPECT_EQ(selected->borderColor(), colors::color(colors::primary));
    EXPECT_EQ(selected->backgroundColor(), colors::color(colors::primaryContainer));
    EXPECT_EQ(other->borderColor(), colors::color(colors::outlineVariant));
    EXPECT_EQ(other->backgroundColor(), colors::color(colors::white));
    // Focus moves away from the selected card, and the focus colour replaces the plain outline of
    // the other one.
    other->setFocus();
    EXPECT_EQ(other->borderColor(), colors::color(colors::ink));
    // setDown() gives the pressed look without a click, so no language is chosen and the dialog
    // stays open.
    other->setDown(true);
    EXPECT_EQ(other->backgroundColor(), colors::color(colors::outlineVariant));
    other->setDown(false);
    selected->setDown(true);
    // A pressed card that is also selected has its own colour, the inverse primary at 40 percent
    // opacity.
    QColor pressedSelected = colors::color(colors::inversePrimary);
    pressedSelected.setAlphaF(0.40f);
    EXPECT_EQ(selected->backgroundColor(), pressedSelected);
    selected->setDown(false);
    dialog->dismiss();
    EXPECT_EQ(test::runTask(std::move(result)), std::nullopt);
}

}  // namespace
}  // namespace tillora
