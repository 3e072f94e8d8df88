// The modifier picker on its own (completeness, replacing a value, its
// result, price lines) and as the register opens it for a tapped product.
#include "ui/pos/modifier_picker.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "support/run_task.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

Json option(Json id, bool required, Json values, const char* name = "Size")
{
    return {{"id", std::move(id)}, {"name", name}, {"is_required", required}, {"values", std::move(values)}};
}

Json value(qint64 id, const char* label, Json price = 0)
{
    return {{"id", id}, {"label", label}, {"price", std::move(price)}};
}

// These two lists hold four kinds of price between them: a bare 0, a money value above zero, a
// bare 1 and a money value of 0. The price line test depends on that mix.
const Json kSizes = Json::array({value(1, "Small"), value(2, "Large", {{"amount", 1.5}, {"formatted", "$1.50"}})});
const Json kExtras = Json::array({value(11, "Cheese", 1), value(12, "Bacon", {{"amount", 0}, {"formatted", "$0.00"}})});

class ModifierPickerTest : public test::ScreenFixture {
protected:
    // Starts the dialog and keeps its unfinished task in `opened`, so a test can work the picker
    // first and ask for the answer afterwards.
    ModifierPicker* open(const Json& options)
    {
        present(new QWidget);
        auto* picker = new ModifierPicker(Json{{"name", "Classic Burger"}}, options, AppLocalizations::english());
        opened = host->showDialog(picker);
        QApplication::processEvents();
        return picker;
    }
    // Moves the task out, so it can be called once for each open(). It waits for the picker to
    // end; an empty optional means that it was left without an answer.
    std::optional<Json> outcome() { return test::runTask(std::move(opened)); }

    QCoro::Task<std::optional<Json>> opened;
};

// One option id is a number and the other is text, yet chips are looked up by text for both, and
// the result uses text keys as well.
TEST_F(ModifierPickerTest, AddToOrderWaitsForEveryRequiredOptionAndHandsBackWhatWasChosen)
{
    ModifierPicker* picker = open(Json::array({option(7, true, kSizes), option("extras", false, kExtras, "Extras")}));
    EXPECT_EQ(picker->title(), QStringLiteral("Classic Burger"));
    EXPECT_EQ(picker->badges(), (QStringList{"Required", "Optional"}));
    EXPECT_FALSE(picker->addButton()->isEnabled());
    picker->chip(QStringLiteral("extras"), 11)->click();
    EXPECT_FALSE(picker->addButton()->isEnabled()) << "an optional value does not complete it";
    picker->chip(QStringLiteral("7"), 2)->click();
    EXPECT_TRUE(picker->addButton()->isEnabled());
    picker->chip(QStringLiteral("7"), 1)->click();
    EXPECT_TRUE(picker->chip(QStringLiteral("7"), 1)->isChosen()) << "one value per option: Small replaces Large";
    EXPECT_FALSE(picker->chip(QStringLiteral("7"), 2)->isChosen());
    picker->chip(QStringLiteral("7"), 1)->click();
    EXPECT_TRUE(picker->chip(QStringLiteral("7"), 1)->isChosen()) << "a second tap leaves it chosen";
    picker->addButton()->click();
    EXPECT_EQ(outcome(), std::optional<Json>(Json{{"7", 1}, {"extras", 11}})) << "option ids as text, value ids as numbers";
}

TEST_F(ModifierPickerTest, OnlyOptionalOptionsCompleteAtOnceAndMayHandBackNothingChosen)
{
    ModifierPicker* picker = open(Json::array({option(3, false, kExtras)}));
    EXPECT_TRUE(picker->addButton()->isEnabled());
    picker->addButton()->click();
    // An empty object means "add it with no options". It differs from the empty optional of a
    // dismissed picker, which adds nothing.
    EXPECT_EQ(outcome(), std::optional<Json>(Json::object()));
}

TEST_F(ModifierPickerTest, ARequiredOptionWithoutValuesCanNeverBeCompleted)
{
    ModifierPicker* picker = open(Json::array({option(1, true, Json::array())}));
    EXPECT_FALSE(picker->addButton()->isEnabled());
    // A click on a disabled button does nothing in Qt, so the picker stays open and has to be
    // dismissed before its task can end.
    picker->addButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(picker->isFinished());
    picker->dismiss();
    EXPECT_EQ(outcome(), std::nullopt);
}

TEST_F(ModifierPickerTest, OnlyAMoneyValueAboveZeroShowsAPriceLine)
{
    ModifierPicker* picker = open(Json::array({option(1, false, kSizes), option(2, false, kExtras)}));
    EXPECT_EQ(picker->chip(QStringLiteral("1"), 1)->priceLine(), QString()) << "priced 0";
    EXPECT_EQ(picker->chip(QStringLiteral("1"), 2)->priceLine(), QStringLiteral("+$1.50"));
    EXPECT_EQ(picker->chip(QStringLiteral("2"), 11)->priceLine(), QString()) << "a bare number";
    EXPECT_EQ(picker->chip(QStringLiteral("2"), 12)->priceLine(), QString()) << "a money value of 0";
    EXPECT_EQ(picker->chip(QStringLiteral("2"), 11)->label(), QStringLiteral("Cheese"));
}

TEST_F(ModifierPickerTest, EveryWayOutEndsWithNothing)
{
    const std::function<void(ModifierPicker*)> ways[] = {
        [](ModifierPicker* picker) { picker->cancelButton()->click(); },
        [](ModifierPicker* picker) { picker->closeButton()->click(); },
        [this](ModifierPicker*) { QTest::keyClick(host->topPanel(), Qt::Key_Escape); },
    };
    for (const auto& leave : ways) {
        ModifierPicker* picker = open(Json::array({option(1, false, kSizes)}));
        // Large is chosen before leaving, so the empty outcome shows that Cancel, close and Escape
        // discard a choice already made and not just an untouched picker.
        picker->chip(QStringLiteral("1"), 2)->click();
        leave(picker);
        EXPECT_EQ(outcome(), std::nullopt);
    }
}

// The picker as a tap on the register opens it.
class RegisterModifierTest : public test::RegisterScreenTest {};

TEST_F(RegisterModifierTest, APickedChoiceBecomesTheLinesOptionsAndADismissedPickerAddsNothing)
{
    openScreen();
    menuShown();
    // Opens the first category straight from the cloud's own data instead of tapping its button;
    // the test needs the burger's tile and not the way to it.
    menu()->openFolder(cloud::viewer_state::viewer(cloud.state())["categories"][0]);
    QApplication::processEvents();
    ProductTile* burger = tile(1);
    ASSERT_TRUE(burger);

    host->setScript([](OverlayPanel&) { return OverlayAnswer::dismiss(); });
    tap(burger);
    QApplication::processEvents();
    EXPECT_TRUE(state().items().empty()) << "a tap outside the picker";

    // From here on the script lets the real picker appear. The dismissal above was answered by the
    // script itself, so no picker had to be worked for it.
    host->setScript([](OverlayPanel&) { return OverlayAnswer::show(); });
    tap(burger);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ModifierPicker*>(host->topPanel()); }));
    auto* picker = qobject_cast<ModifierPicker*>(host->topPanel());
    EXPECT_EQ(picker->title(), QStringLiteral("Classic Burger"));
    EXPECT_FALSE(picker->addButton()->isEnabled()) << "the size is required";
    picker->chip(QStringLiteral("100"), 1002)->click();
    shoot(QStringLiteral("register_modifier_picker_en"));
    picker->addButton()->click();
    // The line and the tile's count appear before the request does. The POST follows once the
    // clock has moved 250 ms.
    ASSERT_TRUE(test::waitUntil([&] { return !state().items().empty(); }));
    EXPECT_EQ(burger->quantity(), 1);
    clock.advance(250ms);
    const QString items = QStringLiteral("/api/v1/cart/%1/items").arg(controller()->cartToken());
    ASSERT_TRUE(test::waitUntil([&] { return !cloud.requestsTo(QStringLiteral("POST"), items).isEmpty(); }));
    // The body is compared as exact text, so key order matters as well: product, quantity, then
    // the options, with the option id as a text key and the value id as a number.
    EXPECT_EQ(QString::fromUtf8(cloud.requestsTo(QStringLiteral("POST"), items).front().body),
              QStringLiteral(R"({"product_id":1,"qty":1,"options":{"100":1002}})"))
        << "the choice is the line's options";

    setLanguage(QStringLiteral("ar"));
    menu()->goHome();
    menu()->openFolder(cloud::viewer_state::viewer(cloud.state())["categories"][0]);
    QApplication::processEvents();
    // The tile is looked up again after the folder was reopened, instead of relying on the earlier
    // `burger` pointer.
    tap(tile(1));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ModifierPicker*>(host->topPanel()); }));
    // With the required size chosen the product could be added, so the unchanged count of 1 is due
    // to Cancel and not to an incomplete choice.
    qobject_cast<ModifierPicker*>(host->topPanel())->chip(QStringLiteral("100"), 1002)->click();
    shoot(QStringLiteral("register_modifier_picker_ar"));
    qobject_cast<ModifierPicker*>(host->topPanel())->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(tile(1)->quantity(), 1) << "Cancel adds nothing";
}

}  // namespace
