/*
 * Decides which role a started process takes: edge, customer display or till. The argument readers
 * are tested first, with the environment as their fallback, then the request file that a till
 * leaves for a display, and then the choice among them. The fixture clears both role variables and
 * fixes the time, since the age of a request decides whether it counts. The last test closes the
 * circle by passing a launch through the writers and back through the readers in all three forms.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "async/manual_clock.h"
#include "data/process_role.h"
#include "support/scoped_env.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;
using tillora::test::ScopedEnv;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 0, 0));

// Builds a request line whose first part is the time of writing in milliseconds. A negative age
// puts it in the future: -5 gives a time 5 ms after kNow.
QByteArray requestWritten(qint64 msBeforeNow, const QByteArray& rest)
{
    return QByteArray::number(kNow.toMSecsSinceEpoch() - msBeforeNow) + "|" + rest;
}

// Neither role variable leaks in from the machine running the tests.
class RoleTest : public ::testing::Test {
protected:
    ScopedEnv noEdge{"TILLORA_EDGE"};
    ScopedEnv noDisplay{"TILLORA_CUSTOMER_DISPLAY"};
    // The request reader is given no time by its caller, so this clock has to be in place before
    // it runs; the boundary cases would otherwise depend on the real time.
    ManualClock clock{kNow};
};

}  // namespace

TEST_F(RoleTest, EdgeFromTheArguments)
{
    struct Case {
        QStringList arguments;
        std::optional<EdgeLaunch> expected;
    };
    // The --edge switch decides the role and may stand on either side of --port, which does
    // nothing by itself. A port that is missing, not a number or joined with "=" leaves a plain
    // edge launch. The first --port wins when there are two, and 0 is taken as given.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--edge"}, EdgeLaunch{}},
        {{"--edge", "--port", "9001"}, EdgeLaunch{9001}},
        {{"--port", "9001", "--edge"}, EdgeLaunch{9001}},
        {{"--edge", "--port"}, EdgeLaunch{}},
        {{"--edge", "--port", "web"}, EdgeLaunch{}},
        {{"--port", "9001"}, std::nullopt},
        {{"--edge", "--port=9000"}, EdgeLaunch{}},
        {{"--edge", "--port", "0"}, EdgeLaunch{0}},
        {{"--edge", "--port", "9000", "--port", "9001"}, EdgeLaunch{9000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edgeArgs(c.arguments), c.expected) << c.arguments.join(' ').toStdString();
}

TEST_F(RoleTest, EdgeFromTheEnvironment)
{
    struct Case {
        QByteArray value;
        std::optional<EdgeLaunch> expected;
    };
    // The variable is both switch and port. So "1" means port 1 and not just "on", while "0" turns
    // the role off, unlike --port 0 above. Spaces around the number are ignored, "false" is
    // matched in any letter case, and any other word here starts edge without a port.
    const Case cases[] = {
        {"", std::nullopt},     {"0", std::nullopt},        {"false", std::nullopt},
        {"FALSE", std::nullopt}, {"False", std::nullopt},   {"1", EdgeLaunch{1}},
        {"9100", EdgeLaunch{9100}}, {" 9100 ", EdgeLaunch{9100}}, {"yes", EdgeLaunch{}},
        {"true", EdgeLaunch{}},  {"TRUE", EdgeLaunch{}},   {"fAlSe", std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedEnv edge("TILLORA_EDGE", c.value);
        EXPECT_EQ(edgeArgs({}), c.expected) << '"' << c.value.toStdString() << '"';
    }
    {
        ScopedEnv edge("TILLORA_EDGE", "true");
        EXPECT_EQ(edgeArgs({"--port", "9000"}), EdgeLaunch{}) << "without --edge the port argument is not read";
    }
    ScopedEnv edge("TILLORA_EDGE", "9100");
    EXPECT_EQ(edgeArgs({"--edge", "--port", "7000"}), EdgeLaunch{7000}) << "the arguments come first";
}

TEST_F(RoleTest, CustomerDisplayFromTheArguments)
{
    // The launch lists cart, language and tenant, while the command line and the "|" texts put the
    // tenant before the language. Swapping the last two values here would still compile.
    EXPECT_EQ(customerDisplayArgs({"--customer-display", "cart-1", "--tenant", "acme", "--locale", "ar"}),
              (CustomerDisplayLaunch{"cart-1", "ar", "acme"}));
    EXPECT_EQ(customerDisplayArgs({"--locale", "fr", "--customer-display", "cart-1"}),
              (CustomerDisplayLaunch{"cart-1", "fr", std::nullopt}))
        << "any language is passed on unchecked";
    // A switch at the end without its value is dropped, and the launch stands without a tenant.
    EXPECT_EQ(customerDisplayArgs({"--customer-display", "cart-1", "--tenant"}),
              (CustomerDisplayLaunch{"cart-1", std::nullopt, std::nullopt}));
    EXPECT_EQ(customerDisplayArgs({"--customer-display"}), std::nullopt);
    EXPECT_EQ(customerDisplayArgs({"--tenant", "acme"}), std::nullopt);
}

TEST_F(RoleTest, CustomerDisplayFromTheEnvironment)
{
    struct Case {
        QByteArray value;
        std::optional<CustomerDisplayLaunch> expected;
    };
    // The parts are cart, tenant and language. An empty or missing later part reads as none, but
    // an empty cart gives no launch at all.
    const Case cases[] = {
        {"cart-2|acme|ar", CustomerDisplayLaunch{"cart-2", "ar", "acme"}},
        {"cart-2", CustomerDisplayLaunch{"cart-2", std::nullopt, std::nullopt}},
        {"cart-2||en", CustomerDisplayLaunch{"cart-2", "en", std::nullopt}},
        {"cart-2|acme|", CustomerDisplayLaunch{"cart-2", std::nullopt, "acme"}},
        {"|acme|ar", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        ScopedEnv display("TILLORA_CUSTOMER_DISPLAY", c.value);
        EXPECT_EQ(customerDisplayArgs({}), c.expected) << '"' << c.value.toStdString() << '"';
    }
    ScopedEnv display("TILLORA_CUSTOMER_DISPLAY", "cart-env");
    EXPECT_EQ(customerDisplayArgs({"--customer-display"}), (CustomerDisplayLaunch{"cart-env", {}, {}}))
        << "a switch without its token falls back to the environment";
}

TEST_F(RoleTest, RequestFileIsTakenOnlyWithinThirtySecondsAndDeletedOnceRead)
{
    struct Case {
        const char* name;
        QByteArray contents;
        std::optional<CustomerDisplayLaunch> expected;
    };
    // Both ends of the window count: an age of 0 and one of exactly 30,000 ms are taken, while
    // 30,001 ms and a time in the future are refused. A line with a time but no second part names
    // no cart and is refused as well.
    const Case cases[] = {
        {"fresh", requestWritten(1'000, "cart-3|acme|ar"), CustomerDisplayLaunch{"cart-3", "ar", "acme"}},
        {"exactly 30 s", requestWritten(30'000, "cart-3"), CustomerDisplayLaunch{"cart-3", {}, {}}},
        {"written this instant", requestWritten(0, "cart-3||"), CustomerDisplayLaunch{"cart-3", {}, {}}},
        {"31 s old", requestWritten(31'000, "cart-3|acme|ar"), std::nullopt},
        {"30.001 s old", requestWritten(30'001, "cart-3"), std::nullopt},
        {"from the future", requestWritten(-5, "cart-3"), std::nullopt},
        {"time not a number", "soon|cart-3|acme|ar", std::nullopt},
        {"one part only", QByteArray::number(kNow.toMSecsSinceEpoch()), std::nullopt},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so a file left over from one case cannot decide the next.
        DecidedSupportFolder folder;
        folder.write("customer_display_request", c.contents);
        EXPECT_EQ(readCustomerDisplayRequest(), c.expected) << c.name;
        // The file has to be gone after a refusal too, so an old or malformed request is looked at
        // only once.
        EXPECT_FALSE(QFile::exists(folder.filePath("customer_display_request"))) << c.name;
    }
}

TEST_F(RoleTest, NoRequestFileIsNoDisplay)
{
    DecidedSupportFolder folder;
    EXPECT_EQ(readCustomerDisplayRequest(), std::nullopt);
}

TEST_F(RoleTest, FirstMatchWins)
{
    DecidedSupportFolder folder;
    // Edge comes before the customer display, whatever the order of the arguments.
    EXPECT_EQ(chooseProcessRole({"--customer-display", "cart-1", "--edge"}), ProcessRole(EdgeLaunch{}));
    EXPECT_EQ(chooseProcessRole({}), ProcessRole(TillLaunch{}));

    // The till wrote a request for the display it started, which took its
    // arguments: the request is spent, so the next till started within 30 s
    // is a till.
    folder.write("customer_display_request", requestWritten(2'000, "cart-9|acme|en"));
    // The launch comes from the arguments alone: the tenant and language in the matching request
    // are not added to it, though the request is used up.
    EXPECT_EQ(chooseProcessRole({"--customer-display", "cart-9"}),
              ProcessRole(CustomerDisplayLaunch{"cart-9", {}, {}}));
    EXPECT_FALSE(QFile::exists(folder.filePath("customer_display_request")));
    EXPECT_EQ(chooseProcessRole({}), ProcessRole(TillLaunch{}));

    // A request for another cart is not this display's to spend: a plain
    // start within 30 s still becomes that display.
    folder.write("customer_display_request", requestWritten(2'000, "cart-8|acme|en"));
    EXPECT_EQ(chooseProcessRole({"--customer-display", "cart-9"}),
              ProcessRole(CustomerDisplayLaunch{"cart-9", {}, {}}));
    // The carts differ, cart-8 against cart-9, so the file must still be there for the next start.
    EXPECT_TRUE(QFile::exists(folder.filePath("customer_display_request")));
    EXPECT_EQ(chooseProcessRole({}), ProcessRole(CustomerDisplayLaunch{"cart-8", "en", "acme"}));
    EXPECT_FALSE(QFile::exists(folder.filePath("customer_display_request")));
    // Reading the request used it up, so the same plain start is now a till.
    EXPECT_EQ(chooseProcessRole({}), ProcessRole(TillLaunch{}));
}

TEST_F(RoleTest, ARequestThatCannotBeReadStays)
{
    DecidedSupportFolder folder;
    // A folder where the file should be: it exists, and opens as no file.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("customer_display_request")));
    EXPECT_EQ(readCustomerDisplayRequest(), std::nullopt);
    // A request that cannot be opened must not stop the start; the choice goes on as if there were
    // none.
    EXPECT_EQ(chooseProcessRole({}), ProcessRole(TillLaunch{}));
    EXPECT_EQ(chooseProcessRole({"--customer-display", "cart-1"}), ProcessRole(CustomerDisplayLaunch{"cart-1", {}, {}}));
    // The attempt to use up the request must leave the folder in place, also when the role came
    // from the arguments.
    EXPECT_TRUE(QFileInfo(folder.filePath("customer_display_request")).isDir());
}

// What the till hands a display, read back by the display's own readers:
// each way gives the same launch, and the arguments stand in their order.
TEST_F(RoleTest, TheTillsLaunchValuesReadBackAsTheSameLaunch)
{
    struct Case {
        CustomerDisplayLaunch launch;
        QStringList arguments;
        QString environment;
        CustomerDisplayLaunch readBack;  // empty parts read as none
    };
    // An empty tenant or language leaves its switch out of the arguments, while the "|" text keeps
    // the separators so that the places still count: "cart-1||". An empty cart is still written in
    // both forms.
    const Case cases[] = {
        {{"cart-1", "ar", "acme"},
         {"--customer-display", "cart-1", "--tenant", "acme", "--locale", "ar"},
         "cart-1|acme|ar",
         {"cart-1", "ar", "acme"}},
        {{"cart-1", "en", std::nullopt}, {"--customer-display", "cart-1", "--locale", "en"}, "cart-1||en",
         {"cart-1", "en", std::nullopt}},
        {{"cart-1", "", ""}, {"--customer-display", "cart-1"}, "cart-1||", {"cart-1", std::nullopt, std::nullopt}},
        {{"", "en", "acme"}, {"--customer-display", "", "--tenant", "acme", "--locale", "en"}, "|acme|en",
         {"", "en", "acme"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment.toStdString());
        EXPECT_EQ(customerDisplayArguments(c.launch), c.arguments);
        // The argument reader accepts an empty cart when the token is there, so the last case is a
        // launch by this way though not by the environment.
        EXPECT_EQ(customerDisplayArgs(c.arguments), c.readBack);
        EXPECT_EQ(customerDisplayEnvironmentValue(c.launch), c.environment);
        {
            ScopedEnv display("TILLORA_CUSTOMER_DISPLAY", c.environment.toUtf8());
            // A launch without a cart token is no launch by the environment.
            EXPECT_EQ(customerDisplayArgs({}),
                      c.launch.cartId.isEmpty() ? std::nullopt : std::optional<CustomerDisplayLaunch>(c.readBack));
        }
        DecidedSupportFolder folder;
        // Written 10 ms before the fixed time, well within the 30 seconds, so only the contents
        // decide the result.
        folder.write("customer_display_request", customerDisplayRequestLine(c.launch, kNow.toMSecsSinceEpoch() - 10));
        // The request file also gives a launch for the empty cart, as the arguments do and the
        // environment does not.
        EXPECT_EQ(readCustomerDisplayRequest(), c.readBack);
    }
}
