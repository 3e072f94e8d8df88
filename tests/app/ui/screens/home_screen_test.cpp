/*
 * Checks the home page's tile grid by handing a ShellScope a filtered menu table and a select
 * callback, showing a HomeScreen inside it and reading the tiles back. The fixture's open() fills
 * the scope and home pointers that the helpers and tests share, so it has to run before titles()
 * or firstRow(). A tap comes back through the callback into `chosen`. Two tests go round open():
 * one presents the page without a scope, the other lets a real Shell supply it.
 */
#include "ui/screens/home_screen.h"

#include <QLabel>

#include "async/manual_clock.h"
#include "screen_fixture.h"
#include "ui/admin/nav_sections.h"
#include "ui/screens/shell.h"
#include "ui/screens/shell_scope.h"

namespace tillora {
namespace {

using Filter = std::optional<QSet<QString>>;

class HomeScreenTest : public test::ScreenFixture {
protected:
    // The home page inside a scope holding the menu table filtered by `filter`.
    HomeScreen* open(Filter filter, int width = 1280)
    {
        scope = new ShellScope;
        scope->setSections(filterNavSections(navSections(), filter));
        // Keeps the entry of the latest tap, so a test can look at it after the click returns.
        scope->setSelect([this](const NavItemRef& entry) { chosen = entry; });
        home = new HomeScreen;
        scope->setPage(home);
        resizeWindow(width, 800);
        present(scope);
        return home;
    }

    QStringList titles() const
    {
        QStringList list;
        for (HomeTileCard* tile : home->tiles())
            list << tile->title();
        return list;
    }
    // How many tiles the first row of the grid holds.
    int firstRow() const
    {
        // Tiles in one row share their y, so counting the tiles at the first one's y gives the
        // row's length. The grid must hold at least one tile, since front() has nothing to return
        // on an empty list.
        const int top = home->tiles().front()->y();
        int count = 0;
        for (HomeTileCard* tile : home->tiles())
            count += tile->y() == top ? 1 : 0;
        return count;
    }

    ManualClock clock;
    ShellScope* scope = nullptr;
    HomeScreen* home = nullptr;
    NavItemRef chosen;
};

TEST_F(HomeScreenTest, TilesFollowTheMenuTheScopeHolds)
{
    open(std::nullopt);
    EXPECT_EQ(titles(), (QStringList{"Point of Sale", "Orders", "Products", "Categories", "Customers", "Printer Setup",
                                     "Settings", "About"}));
    // "Printer Setup" finds the entry spelled "Printer setup".
    EXPECT_EQ(home->tiles().at(5)->entry()->label, QStringLiteral("Printer setup"));
    EXPECT_EQ(home->tiles().at(0)->entry()->label, QStringLiteral("Register"));
    EXPECT_TRUE(home->tiles().at(0)->isPrimary());
    EXPECT_TRUE(home->tiles().at(6)->isMuted());
    EXPECT_TRUE(home->tiles().at(7)->isMuted());

    // A cashier allowed none of the keyed pages: the About tile alone.
    scope->setSections(filterNavSections(navSections(), QSet<QString>()));
    QApplication::processEvents();
    EXPECT_EQ(titles(), (QStringList{"About"}));
    EXPECT_TRUE(find<QLabel>("home_header")->isVisible());

    // Two allowed keys bring back their two tiles, in menu order. About stays whatever the filter,
    // as the empty set above has shown.
    scope->setSections(filterNavSections(navSections(), QSet<QString>{QStringLiteral("admin.pos.index"),
                                                                     QStringLiteral("admin.customers.index")}));
    QApplication::processEvents();
    EXPECT_EQ(titles(), (QStringList{"Point of Sale", "Customers", "About"}));
}

TEST_F(HomeScreenTest, OutsideAShellTheGridIsEmpty)
{
    home = present(new HomeScreen);
    EXPECT_TRUE(home->tiles().empty());
    EXPECT_EQ(find<QLabel>("home_header")->text(), QStringLiteral("Welcome to Tillora"));
    EXPECT_EQ(find<QLabel>("home_subheader")->text(), QStringLiteral("Choose a service to get started"));
}

TEST_F(HomeScreenTest, ColumnsFollowTheWidthLeftForThePage)
{
    open(std::nullopt);
    // Both sides of each step are tried: 759 gives 2 columns and 760 gives 3, 1099 still gives 3
    // and 1100 gives 4. 600 and 1600 lie well outside the steps.
    const std::pair<int, int> cases[] = {{759, 2}, {760, 3}, {1099, 3}, {1100, 4}, {600, 2}, {1600, 4}};
    for (const auto& [width, columns] : cases) {
        resizeWindow(width, 800);
        EXPECT_EQ(home->width(), width);
        EXPECT_EQ(home->columns(), columns) << width;
        EXPECT_EQ(firstRow(), columns) << width;
        const HomeTileCard* first = home->tiles().front();
        // Sizes are whole pixels, so the ratio can only come close to 1.45, hence the tolerance.
        EXPECT_NEAR(double(first->width()) / first->height(), 1.45, 0.02) << width;
        // The gap runs from x plus width, because QRect::right() would be one pixel short of the
        // true edge.
        EXPECT_EQ(home->tiles().at(1)->x() - (first->x() + first->width()), 18) << width;
    }
    EXPECT_EQ(HomeScreen::columnsFor(0), 2);
}

TEST_F(HomeScreenTest, SubtitlesOnlyWhereTheLanguageHasThem)
{
    open(std::nullopt);
    for (HomeTileCard* tile : home->tiles())
        EXPECT_TRUE(tile->subtitle().isEmpty()) << tile->title().toStdString();
    // The tiles are fetched again after the switch, so the check doesn't lean on pointers taken
    // before it.
    setLanguage(QStringLiteral("ar"));
    for (HomeTileCard* tile : home->tiles())
        EXPECT_FALSE(tile->subtitle().isEmpty()) << tile->title().toStdString();
}

TEST_F(HomeScreenTest, ATapSelectsTheTilesEntryAndHoverIsShown)
{
    open(std::nullopt);
    HomeTileCard* orders = home->tiles().at(1);
    QTest::mouseMove(orders, orders->rect().center());
    QApplication::processEvents();
    // Press and release are sent apart, because a single click would leave no moment to see the
    // pressed state.
    QTest::mousePress(orders, Qt::LeftButton, {}, orders->rect().center());
    EXPECT_TRUE(orders->isPressed());
    QTest::mouseRelease(orders, Qt::LeftButton, {}, orders->rect().center());
    EXPECT_FALSE(orders->isPressed());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->label, QStringLiteral("Orders"));
    EXPECT_EQ(orders->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(HomeScreenTest, InTheShellATileOpensItsPage)
{
    // The permissions slot answers at once with no filter, so the shell has its whole menu without
    // asking a server.
    auto* shell = new Shell(*container, ShellSlots{.permissions = [](state::Container&, auto callback) {
        callback(Filter(std::nullopt));
        return state::Subscription();
    }});
    resizeWindow(1280, 800);
    present(shell);
    auto* shownHome = qobject_cast<HomeScreen*>(shell->page());
    ASSERT_TRUE(shownHome);
    // Index 5 is the Printer Setup tile, as in the first test. Here the click goes to the shell's
    // own selection and not to a test callback.
    shownHome->tiles().at(5)->click();
    EXPECT_EQ(shell->selected()->label, QStringLiteral("Printer setup"));
}

TEST_F(HomeScreenTest, Screenshots)
{
    open(std::nullopt);
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        // The three widths give 4, 3 and 2 columns, so each language is pictured in every column
        // count, six pictures in all.
        for (int width : {1280, 900, 600}) {
            resizeWindow(width, 800);
            shoot(QStringLiteral("home_%1_%2").arg(QLatin1String(language)).arg(width));
        }
    }
}

}  // namespace
}  // namespace tillora
