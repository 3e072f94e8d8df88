#include "ui/screens/customer_display_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "async/manual_clock.h"
#include "cloud/cart_endpoints.h"
#include "cloud/customer_display_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/pos/customer_display_feed.h"
#include "data/pos/customer_display_window.h"
#include "data/pos/pos_controller.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "support/run_task.h"
#include "ui/admin/nav_sections.h"
#include "ui/screens/customer_display_basket.h"
#include "ui/screens/customer_display_idle.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/cross_fade.h"

namespace tillora {
namespace {

using namespace std::chrono_literals;
using cloud::StandinCloud;

// Both setCart and the default open use this token, so the screen watches the cart the tests edit.
// The pairing and new-window tests spell the same text out as a literal, so it has to change there
// too.
const std::string kToken = "till-cart-7";

// Being a coroutine, it gives the opener override the task it must return. The flag is taken by
// value, so the task keeps the value it had at the click even if startsOpen changes later.
QCoro::Task<bool> answer(bool started)
{
    co_return started;
}

class CustomerDisplayScreenTest : public test::ScreenFixture {
protected:
    // The cloud starts first, since its address is read when the container is built. If it fails
    // to start, the assertion ends the setup and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(cloud.start());
        ScreenFixture::SetUp();
        container = std::make_unique<state::Container>(overrides(cloud.apiBaseUrl()));
    }

    // The base address is a parameter so that a test can pass an empty one and get a screen with
    // no feed. The lambda captures the fixture, so each call of the opener is recorded in opened
    // and reads startsOpen at that moment.
    std::vector<state::Override> overrides(const QString& base)
    {
        return {initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
                customerDisplayApiBaseProvider.overrideWithValue(base),
                customerDisplayOpenerProvider.overrideWithValue(CustomerDisplayOpener(
                    [this](std::optional<QString> token, QString language, std::optional<QString> code) {
                        // An absent token or code is recorded as a visible marker, so it cannot be
                        // confused with one that was given but empty.
                        opened.push_back({token.value_or(QStringLiteral("<none>")), language,
                                          code.value_or(QStringLiteral("<none>"))});
                        return answer(startsOpen);
                    }))};
    }

    // The token has three distinct cases: a text is used as it is, an empty text leads to the
    // pairing prompt, and nullopt falls back to the register's own cart token. Each call replaces
    // the screen that basket() and idle() look at.
    CustomerDisplayScreen* open(std::optional<QString> token = QString::fromStdString(kToken), bool button = false)
    {
        screen = present(new CustomerDisplayScreen(*container, std::move(token), button));
        return screen;
    }

    // Fades, highlights and scrolls run on the clock: this plays them out.
    void play(Clock::Duration by = 500ms)
    {
        // Time moves before the events are processed, so whatever the step posts to the event loop
        // is handled before the caller checks.
        clock.advance(by);
        QApplication::processEvents();
    }

    // The cart's lines in the stand-in, as the register leaves them.
    void setCart(const Json& lines, const Json& customer = nullptr)
    {
        cloud::cart_state::cartView(cloud.state(), kToken);
        auto& cart = cloud.state().data["carts"][kToken];
        cart["lines"] = lines;
        cart["customer_id"] = customer;
        // Announced last, when lines and customer are both in place. An earlier call could tell
        // the display about a cart that is only half written.
        cloud::customer_display::cartChanged(cloud.state(), kToken);
    }

    static Json line(const char* id, qint64 product, qint64 qty, Json options = Json::object(), Json note = nullptr,
                     bool takeaway = false)
    {
        return Json{{"id", id},     {"product_id", product}, {"qty", qty},           {"options", std::move(options)},
                    {"note", note}, {"is_takeaway", takeaway}, {"price_override", nullptr}};
    }

    // Null while the live page is anything but a basket, so callers test it before use. It is
    // looked up on each call because the screen can swap its page whenever a snapshot arrives.
    CustomerDisplayBasket* basket() const { return screen ? qobject_cast<CustomerDisplayBasket*>(screen->livePage()) : nullptr; }
    // The counterpart of basket(): null on the basket and on any page of another type. Waiting for
    // it to become non-null is how the tests notice that a cart was emptied.
    CustomerDisplayIdle* idle() const { return screen ? qobject_cast<CustomerDisplayIdle*>(screen->livePage()) : nullptr; }

    // The basket shows once the screen has a snapshot with `lines` lines.
    bool basketShows(std::size_t lines)
    {
        // Only the number of rows is compared, which is enough when the count itself changes. For
        // a change of quantity within the same rows, use basketShowsLines.
        return test::waitUntil([&] {
            return basket() && basket()->findChildren<CustomerDisplayLine*>().size() == qsizetype(lines);
        });
    }
    // The basket shows exactly these lines, each with its quantity.
    bool basketShowsLines(const Json& lines)
    {
        return test::waitUntil([&] {
            // The count is checked first, so a row left over from the previous cart fails the
            // match even when all the wanted rows are present.
            if (!basket() || basket()->findChildren<CustomerDisplayLine*>().size() != qsizetype(lines.size()))
                return false;
            for (const Json& line : lines) {
                auto* row = basket()->findChild<CustomerDisplayLine*>(
                    QStringLiteral("cd_line_") + QString::fromStdString(line["id"].get<std::string>()));
                // Quantities are compared as shown, so 2 must read "2×". This is what tells a
                // grown line from the old one, as the row count stays the same. The order of the
                // rows is not compared.
                if (!row || text(row, "cd_line_qty") != QString::number(line["qty"].get<qint64>()) + QStringLiteral("×"))
                    return false;
            }
            return true;
        });
    }

    // The slide card shown (not one fading out).
    QWidget* slideCard() const
    {
        // The card is taken from the cross-fade itself. Searching the idle page for a label by
        // name could find the outgoing card while both still exist during a fade.
        auto* slides = idle() ? idle()->findChild<CrossFade*>(QStringLiteral("cd_slides")) : nullptr;
        return slides ? slides->current() : nullptr;
    }

    QString text(QWidget* within, const char* name) const
    {
        auto* label = within->findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives a text such as "<no cd_total_value>", so a comparison fails with
        // the name of the label instead of dereferencing null.
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    // One recorded call of the opener. The defaulted comparison lets a test compare the whole list
    // of calls at once, including their number and order.
    struct Opened {
        QString token, language, code;
        bool operator==(const Opened&) const = default;
    };
    std::vector<Opened> opened;
    // What the next opener call reports. It is read at the time of the call, so a test can change
    // it between two clicks on the same screen.
    bool startsOpen = true;
    // Moves only when a test advances it, which makes checks such as "still there at 1900 ms, gone
    // at 2000 ms" exact however slowly the test runs.
    ManualClock clock;
    StandinCloud cloud;
    // Null until a page is presented, and basket() and idle() answer null for as long as it is.
    CustomerDisplayScreen* screen = nullptr;
};

TEST_F(CustomerDisplayScreenTest, WithoutATokenItAsksForTheRegisterCode)
{
    // An empty text is still a given token, unlike nullopt, so the screen does not fall back to
    // the register's cart.
    open(QString());
    EXPECT_TRUE(screen->showsPairPrompt());
    auto* field = find<QLineEdit>("cd_pair_code");
    ASSERT_TRUE(field);
    // Checked again after the switch to Arabic: the page mirrors, but the code is still typed and
    // read from left to right.
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
    shoot(QStringLiteral("customer_display_pair_prompt_en"));
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(find<QPushButton>("cd_pair_connect")->text(), l10nOf(screen).t(QStringLiteral("Connect")));
    // The check before this one would also hold if the lookup returned the English key for want of
    // a translation. This one makes sure that Arabic has its own word.
    EXPECT_NE(find<QPushButton>("cd_pair_connect")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
    shoot(QStringLiteral("customer_display_pair_prompt_ar"));
    setLanguage(QStringLiteral("en"));

    // Connect takes the code trimmed; the cloud is asked for that token.
    field->setFocus();
    test::typeText(field, QStringLiteral("  till-cart-7 "));
    QTest::mouseClick(find<QPushButton>("cd_pair_connect"), Qt::LeftButton);
    EXPECT_EQ(screen->tokenInUse(), QStringLiteral("till-cart-7"));
    EXPECT_FALSE(screen->showsPairPrompt());
    // Checked without waiting: the idle page takes the prompt's place as soon as the code is
    // accepted, while the request to the cloud is awaited only afterwards.
    EXPECT_TRUE(idle());
    EXPECT_TRUE(test::waitUntil(
        [&] { return !cloud.requestsTo("GET", "/api/v1/pos/customer/viewer/till-cart-7").isEmpty(); }));
}

TEST_F(CustomerDisplayScreenTest, EnterTakesTheCodeAsTypedAndWithoutARestaurantThePromptStays)
{
    // Replaces the container from SetUp with one that has no cloud address. This has to happen
    // before open, as the screen is constructed with a reference to the container.
    container = std::make_unique<state::Container>(overrides(QString()));
    open(std::nullopt);
    // No token given: the register's cart token, read once.
    ASSERT_TRUE(screen->tokenInUse());
    EXPECT_FALSE(screen->tokenInUse()->isEmpty());
    EXPECT_TRUE(screen->showsPairPrompt()) << "no restaurant, no feed";
    auto* field = find<QLineEdit>("cd_pair_code");
    field->setFocus();
    test::typeText(field, QStringLiteral(" a b "));
    QTest::keyClick(field, Qt::Key_Return);
    // Return keeps the surrounding spaces, whereas a click on Connect trims them. The two ways of
    // submitting differ, so a change that merges them breaks one of these tests.
    EXPECT_EQ(screen->tokenInUse(), QStringLiteral(" a b "));
    // The token has been taken, yet the prompt remains: leaving it needs an address for the feed
    // as well as a token.
    EXPECT_TRUE(screen->showsPairPrompt());
}

TEST_F(CustomerDisplayScreenTest, TheBasketFollowsTheCartAndHighlightsTheLineThatGrew)
{
    // Set before the screen opens, so that the first snapshot already holds a line and the basket
    // is built with it rather than growing by it.
    setCart(Json::array({line("L1", 1, 1)}));
    open();
    // The first lines make the basket appear, nothing highlighted: it is new.
    ASSERT_TRUE(basketShows(1));
    // Half a second is well within the 2 s a highlight lasts, so one wrongly started along with
    // the basket would still be there for the next check.
    play();
    EXPECT_EQ(basket()->highlightedLine(), std::nullopt);

    // One change of the cart and the line it should highlight, where nullopt means none.
    struct Step {
        const char* what;
        Json lines;
        std::optional<QString> highlighted;
    };
    // Each step is compared with the cart the step before it left, starting from one unit of L1,
    // so the order of the rows matters. A line counts as grown when it is new or its quantity
    // rises, and of several the last wins: L2 and L3 arrive together and L3 is highlighted.
    const Step steps[] = {
        {"a second unit", Json::array({line("L1", 1, 2)}), QStringLiteral("L1")},
        {"a unit less", Json::array({line("L1", 1, 1)}), std::nullopt},
        {"two new lines at once", Json::array({line("L1", 1, 1), line("L2", 2, 1), line("L3", 3, 1)}),
         QStringLiteral("L3")},
        {"the same again, another order", Json::array({line("L3", 3, 1), line("L1", 1, 1), line("L2", 2, 1)}),
         std::nullopt},
        {"a line gone, another grown", Json::array({line("L1", 1, 1), line("L2", 2, 4)}), QStringLiteral("L2")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        play(3s);  // any highlight before has ended
        ASSERT_EQ(basket()->highlightedLine(), std::nullopt);
        setCart(step.lines);
        // Waits on ids and quantities, because the first two steps keep a single row and change
        // only its number.
        ASSERT_TRUE(basketShowsLines(step.lines));
        EXPECT_EQ(basket()->highlightedLine(), step.highlighted);
        if (step.highlighted) {
            auto* row = basket()->findChild<CustomerDisplayLine*>(QStringLiteral("cd_line_") + *step.highlighted);
            // Time for the highlight to fade in completely. The clock has not moved since the line
            // grew, so the 2 s count from here.
            play(400ms);
            EXPECT_EQ(row->highlightLevel(), 1.0);
            // 400 ms and 1500 ms make 1900 ms, just short of the end. The next 100 ms reach 2000
            // ms exactly.
            play(1500ms);
            EXPECT_EQ(basket()->highlightedLine(), step.highlighted) << "still within 2 s";
            play(100ms);
            EXPECT_EQ(basket()->highlightedLine(), std::nullopt) << "gone after 2 s";
            // The highlighted id is cleared at 2 s, but the colour still has to fade out, so the
            // level is only checked after another half second.
            play();
            EXPECT_EQ(row->highlightLevel(), 0.0);
        }
    }

    // Emptied: the welcome page; a basket again afterwards is new again.
    setCart(Json::array());
    // The display must have seen the empty cart before the next one is set. Otherwise L9 could
    // reach the old basket as an added line and be highlighted.
    ASSERT_TRUE(test::waitUntil([&] { return idle() != nullptr; }));
    setCart(Json::array({line("L9", 1, 1)}));
    ASSERT_TRUE(basketShows(1));
    EXPECT_EQ(basket()->highlightedLine(), std::nullopt);
}

TEST_F(CustomerDisplayScreenTest, TheGrownLineIsScrolledIntoView)
{
    Json lines = Json::array();
    for (int i = 1; i <= 12; ++i)
        lines.push_back(line(QStringLiteral("L%1").arg(i).toLatin1().constData(), 3, 1));
    setCart(lines);
    open();
    // Small enough for twelve rows to overflow. The check on the scroll bar's maximum below guards
    // this: with nothing to scroll, the later positions would prove nothing.
    resizeWindow(900, 600);
    ASSERT_TRUE(basketShows(12));
    play();
    QScrollBar* bar = basket()->lineList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    // The last line: all the way down, over 350 ms.
    lines.push_back(line("L13", 1, 1));
    setCart(lines);
    ASSERT_TRUE(basketShows(13));
    // Having thirteen rows does not mean that the scroll has been set up, so the target is awaited
    // separately. It is the end position, known while the bar itself is still on its way.
    ASSERT_TRUE(test::waitUntil([&] { return basket()->scrollTarget() > 0; }));
    EXPECT_EQ(basket()->scrollTarget(), bar->maximum());
    // A little more than the 350 ms the scroll takes, so the bar has arrived.
    play(400ms);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The first line grows: back to the top.
    lines[0]["qty"] = 2;
    setCart(lines);
    // The count stays at thirteen, so the highlight is what shows that the change arrived. Only
    // 400 ms have passed since L13 was added, so L1 takes over while that highlight is still
    // running.
    ASSERT_TRUE(test::waitUntil([&] { return basket()->highlightedLine() == QStringLiteral("L1"); }));
    play(400ms);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CustomerDisplayScreenTest, TheBasketShowsItsLinesOptionsTaxesAndTotal)
{
    setCart(Json::array({line("L1", 1, 2, Json{{"100", 1002}, {"101", 1011}}, "No onions"),
                         line("L2", 2, 1, Json{{"100", 1001}}, nullptr, true), line("L3", 4, 1)}),
            2);
    open();
    ASSERT_TRUE(basketShows(3));
    play();
    // Amounts are compared with the cloud's own formatted snapshot of the same cart, so prices and
    // tax rates are not repeated here. Its first item is L1, the burger.
    const Json snapshot = cloud::customer_display::displaySnapshot(cloud.state(), kToken);
    EXPECT_EQ(text(basket(), "cd_customer"), QStringLiteral("Rana Haddad"));
    EXPECT_EQ(text(basket(), "cd_order_type"), QStringLiteral("Takeaway"));
    // Units are counted, not rows: 2 + 1 + 1 over three lines.
    EXPECT_EQ(text(basket(), "cd_item_count"), QStringLiteral("4 items"));
    auto* burger = basket()->findChild<CustomerDisplayLine*>(QStringLiteral("cd_line_L1"));
    ASSERT_TRUE(burger);
    EXPECT_EQ(text(burger, "cd_line_qty"), QStringLiteral("2×"));
    EXPECT_EQ(text(burger, "cd_line_name"), QStringLiteral("Classic Burger"));
    EXPECT_EQ(text(burger, "cd_line_options"), QStringLiteral("Large · Cheese"));
    EXPECT_EQ(text(burger, "cd_line_note"), QStringLiteral("No onions"));
    EXPECT_TRUE(burger->findChild<QLabel*>(QStringLiteral("cd_line_note"))->font().italic());
    // Visibility is asked relative to the row, so the answer does not depend on whether the row's
    // own ancestors are on screen.
    EXPECT_FALSE(burger->findChild<QLabel*>(QStringLiteral("cd_line_takeaway"))->isVisibleTo(burger));
    EXPECT_EQ(text(burger, "cd_line_price"), QString::fromStdString(snapshot["items"][0]["total"]["formatted"]));
    auto* lemonade = basket()->findChild<CustomerDisplayLine*>(QStringLiteral("cd_line_L2"));
    EXPECT_TRUE(lemonade->findChild<QLabel*>(QStringLiteral("cd_line_takeaway"))->isVisibleTo(lemonade));
    EXPECT_EQ(text(basket(), "cd_total_value"), QString::fromStdString(snapshot["total"]["formatted"]));
    // The texts of all the labels in the totals are collected, so that a row which should not
    // exist can be checked for by its caption.
    QStringList labels;
    for (QLabel* label : basket()->findChild<QWidget*>(QStringLiteral("cd_totals"))->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Subtotal"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("VAT"))) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Discount"))) << "no discount, no row";

    // A line grown, caught while highlighted, in both languages.
    setCart(Json::array({line("L1", 1, 2, Json{{"100", 1002}, {"101", 1011}}, "No onions"),
                         line("L2", 2, 2, Json{{"100", 1001}}, nullptr, true), line("L3", 4, 1)}),
            2);
    ASSERT_TRUE(test::waitUntil([&] { return basket()->highlightedLine() == QStringLiteral("L2"); }));
    // Long enough for the highlight to reach its full level and short enough to be inside its 2 s,
    // so the picture shows it.
    play(400ms);
    test::saveScreenshot(host.get(), QStringLiteral("customer_display_basket_en"));
    setLanguage(QStringLiteral("ar"));
    ASSERT_TRUE(test::waitUntil([&] { return basket() && text(basket(), "cd_line_name") != QString(); }));
    play(400ms);
    // Rows are looked up again after the language change instead of reusing the earlier pointers,
    // which may belong to rows that have been replaced.
    auto* wrap = basket()->findChild<CustomerDisplayLine*>(QStringLiteral("cd_line_L3"));
    EXPECT_EQ(text(wrap, "cd_line_name"), QStringLiteral("لفافة فلافل"));
    // L2 has grown to two units, so the count is 2 + 2 + 1. The digits stay Western in Arabic and
    // only the word is translated.
    EXPECT_EQ(text(basket(), "cd_item_count"), QStringLiteral("5 ") + l10nOf(screen).t(QStringLiteral("items")));
    test::saveScreenshot(host.get(), QStringLiteral("customer_display_basket_ar"));
}

TEST_F(CustomerDisplayScreenTest, TheLastBasketStaysWhileTheFeedReconnects)
{
    setCart(Json::array({line("L1", 1, 1)}));
    open();
    ASSERT_TRUE(basketShows(1));
    // The refusal is in place before the streams are ended, so that the first reconnect already
    // meets it. The other way round, a quick retry could succeed and the outage would never
    // happen.
    cloud.script("GET", QStringLiteral("/api/v1/pos/customer/viewer/") + QString::fromStdString(kToken),
                 cloud::CloudReply::json(503, Json::object()), -1);
    cloud::customer_display::endStreams(cloud.state(), kToken);
    // Counts the first successful connection too, so three requests mean two failed retries.
    const auto attempts = [&] {
        return cloud.requestsTo("GET", QStringLiteral("/api/v1/pos/customer/viewer/") + QString::fromStdString(kToken))
            .size();
    };
    // Time moves half a second at a go until the feed has tried twice more.
    for (int step = 0; step < 200 && attempts() < 3; ++step) {
        play(500ms);
        test::waitUntil([&] { return attempts() >= 3; }, 20ms);
    }
    EXPECT_EQ(attempts(), 3);
    EXPECT_TRUE(basketShows(1));
    EXPECT_EQ(text(basket(), "cd_line_qty"), QStringLiteral("1×"));
}

TEST_F(CustomerDisplayScreenTest, TheIdlePageShowsTheSlidesInTurnEverySixSeconds)
{
    open();
    // The idle page can be up before the slides have come from the cloud, so both are awaited.
    ASSERT_TRUE(test::waitUntil([&] { return idle() && idle()->shownSlide().has_value(); }));
    EXPECT_EQ(text(idle(), "cd_welcome"), QStringLiteral("Welcome"));
    EXPECT_EQ(text(idle(), "cd_welcome_hint"), QStringLiteral("Your order will appear here"));
    EXPECT_EQ(idle()->shownSlide(), QStringLiteral("1"));
    for (const char* next : {"2", "3", "1"}) {
        // The clock has not moved since the first slide appeared, so 5900 ms and 100 ms end
        // exactly on the six-second change. Each round starts where the last ended, and the third
        // wraps from slide 3 back to 1.
        play(5900ms);
        EXPECT_NE(idle()->shownSlide(), QString::fromLatin1(next));
        play(100ms);
        EXPECT_EQ(idle()->shownSlide(), QString::fromLatin1(next));
    }
    // Lets the cross-fade finish before the card is inspected and photographed.
    play();
    auto* photo = slideCard()->findChild<CachedPhoto*>(QStringLiteral("cd_slide_picture"));
    ASSERT_TRUE(photo);
    ASSERT_TRUE(test::waitUntil([&] { return !photo->isLoading(); }));
    EXPECT_EQ(photo->source(), CachedPhoto::Source::network);
    EXPECT_EQ(text(slideCard(), "cd_slide_name"), QStringLiteral("Classic Burger meal"));
    EXPECT_EQ(text(slideCard(), "cd_slide_price"), QStringLiteral("USD 11.50"));
    QApplication::processEvents();
    test::saveScreenshot(host.get(), QStringLiteral("customer_display_idle_en"));
    setLanguage(QStringLiteral("ar"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return slideCard() && text(slideCard(), "cd_slide_name") == QStringLiteral("وجبة برجر كلاسيك"); }));
    play();
    // The earlier pointer belonged to the English card, so the picture is searched for again on
    // the card now current.
    photo = slideCard()->findChild<CachedPhoto*>(QStringLiteral("cd_slide_picture"));
    ASSERT_TRUE(test::waitUntil([&] { return photo && !photo->isLoading(); }));
    play();
    test::saveScreenshot(host.get(), QStringLiteral("customer_display_idle_ar"));
}

TEST_F(CustomerDisplayScreenTest, WithoutSlidesTheIdlePageHasOnlyItsWelcome)
{
    // Removed before the screen opens, so that no snapshot ever carries a slide.
    cloud.state().data["promotions"] = Json::array();
    setCart(Json::array());
    open();
    ASSERT_TRUE(test::waitUntil([&] { return idle() != nullptr; }));
    // Longer than one six-second turn, so a slide timer running on an empty list would have had
    // its chance to act.
    play(7s);
    EXPECT_EQ(idle()->shownSlide(), std::nullopt);
    EXPECT_FALSE(idle()->findChild<QWidget*>(QStringLiteral("cd_slides"))->isVisible());
    EXPECT_TRUE(idle()->findChild<QWidget*>(QStringLiteral("cd_powered_by"))->isVisible());
}

TEST_F(CustomerDisplayScreenTest, TheBackOfficePageOpensAWindowAndSaysHowItWent)
{
    // The "Customer display" entry's page: the register's cart, with the button.
    NavItemRef entry;
    const NavSections sections = navSections();
    for (const NavSection& section : *sections) {
        for (const NavItemRef& item : section.items) {
            if (item->label == QStringLiteral("Customer display"))
                entry = item;
        }
    }
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->permission, QStringLiteral("admin.pos.index"));
    screen = present(qobject_cast<CustomerDisplayScreen*>(entry->builder(*container)));
    ASSERT_TRUE(screen);
    // The page built from the menu entry is given no token by the test, so it must have found the
    // register's own cart.
    EXPECT_EQ(screen->tokenInUse(), container->notifier(posControllerProvider)->cartToken());
    EXPECT_TRUE(find<QPushButton>("cd_open_window"));

    // Opened again with the known token, because the calls recorded further down are compared with
    // its literal text.
    open(QString::fromStdString(kToken), true);
    auto* button = find<QPushButton>("cd_open_window");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text().trimmed(), QStringLiteral("Open in a new window"));
    play();
    shoot(QStringLiteral("customer_display_open_button_en"));
    setLanguage(QStringLiteral("ar"));
    play();
    EXPECT_LT(button->geometry().right(), screen->width() / 2) << "at the far side, which is the left";
    shoot(QStringLiteral("customer_display_open_button_ar"));
    // The notices are matched by their English text and the opener is expected to receive "en", so
    // the language goes back before the clicks.
    setLanguage(QStringLiteral("en"));
    struct Case {
        bool starts;
        const char* notice;
        NoticeTone tone;
    };
    for (const Case c : {Case{true, "Opened on a second screen", NoticeTone::success},
                         Case{false, "Could not open a second window", NoticeTone::error}}) {
        startsOpen = c.starts;
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits for the text, not just for any notice: in the second round the first notice may
        // still be showing, and the two texts differ.
        ASSERT_TRUE(test::waitUntil([&] {
            return host->notices()->current() && host->notices()->current()->text == QLatin1String(c.notice);
        }));
        EXPECT_EQ(host->notices()->current()->tone, c.tone);
        EXPECT_EQ(screen->livePage()->objectName(), QStringLiteral("cd_idle")) << "the page stays";
    }
    // Both clicks reach the opener, including the one that reports failure, with the token, the
    // current language and the restaurant's slug from the overrides.
    EXPECT_EQ(opened, (std::vector<Opened>{{"till-cart-7", "en", "demo"}, {"till-cart-7", "en", "demo"}}));

    // Not on the prompt, and never without the flag.
    screen->submitCode(QString());
    EXPECT_FALSE(button->isVisible());
    open(QString::fromStdString(kToken), false);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("cd_open_window")), nullptr);
}

}  // namespace
}  // namespace tillora
