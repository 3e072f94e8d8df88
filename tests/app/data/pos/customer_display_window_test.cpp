/*
 * Starts the customer display as a separate program and checks what reaches it. A recording
 * program writes down its arguments, its environment and the request file, and the tests compare
 * that record with the launch they asked for. The same launch travels three ways, and the failure
 * tests show that the ways are independent: a failed start leaves the request written, and a
 * failed write leaves the start going.
 */
#include "data/pos/customer_display_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "support/recording_program.h"
#include "support/run_task.h"
#include "support/scoped_env.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace tillora::test;

namespace {

// The clock stands still at this time, so the milliseconds written into the request file are known
// in advance.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 0, 0));

class CustomerDisplayWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Diagnostics::init(DiagnosticsRole::pos); }
    void TearDown() override { Diagnostics::resetForTesting(); }

    QString log() const
    {
        const auto contents = folder.contents(QStringLiteral("tillora-diagnostics.log"));
        return contents ? QString::fromUtf8(*contents) : QString();
    }

    DecidedSupportFolder folder;
    ManualClock clock{kNow};
    // Tells the recording program where to read the request. The second variable stands for the
    // register's own environment and shows that the child gets it as well as the launch's values.
    ScopedEnv requestFile{"TILLORA_TEST_REQUEST_FILE", folder.filePath("customer_display_request").toUtf8()};
    ScopedEnv inherited{"TILLORA_TEST_INHERITED", "kept"};
};

TEST_F(CustomerDisplayWindowTest, StartsADisplayWithTheLaunchInItsArgumentsEnvironmentAndRequestFile)
{
    struct Case {
        std::optional<QString> token;
        QString language;
        std::optional<QString> code;
        QString started;
    };
    const QString written = QString::number(kNow.toMSecsSinceEpoch());
    // Arguments are recorded one to a line in brackets. The environment holds token|code|language,
    // and the request puts the milliseconds in front. A missing code leaves its place empty, as in
    // "cart 2|x||en", and drops the --tenant argument. A missing token is still passed, as an
    // empty argument. The bar inside the second token is written as it is.
    const Case cases[] = {
        {"cart-1", "ar", "acme",
         "[--customer-display]\n[cart-1]\n[--tenant]\n[acme]\n[--locale]\n[ar]\nenv=cart-1|acme|ar\nrequest=" + written +
             "|cart-1|acme|ar\n"},
        {"cart 2|x", "en", std::nullopt,
         "[--customer-display]\n[cart 2|x]\n[--locale]\n[en]\nenv=cart 2|x||en\nrequest=" + written +
             "|cart 2|x||en\n"},
        {std::nullopt, "", "", "[--customer-display]\n[]\nenv=||\nrequest=" + written + "|||\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started.toStdString());
        RecordingProgram program;
        EXPECT_TRUE(runTask(openCustomerDisplayWindow(c.token, c.language, c.code, program.path())));
        // The call answers once the program has started, so its record may appear a little later.
        ASSERT_TRUE(waitUntil([&] { return program.record().has_value(); }));
        EXPECT_EQ(*program.record(), c.started + QStringLiteral("inherited=kept\n"));
    }
    EXPECT_EQ(log(), QString());
}

TEST_F(CustomerDisplayWindowTest, AStartThatFailsIsLoggedAndAnswersFalse)
{
    EXPECT_FALSE(runTask(openCustomerDisplayWindow(QStringLiteral("cart-1"), QStringLiteral("en"), std::nullopt,
                                                   folder.filePath("no-such-program"))));
    EXPECT_TRUE(log().contains(QStringLiteral(" pos customer-display-window:exec\n"))) << log().toStdString();
    // The request was written all the same.
    EXPECT_EQ(folder.contents("customer_display_request"),
              QByteArray::number(kNow.toMSecsSinceEpoch()) + "|cart-1||en");
}

TEST_F(CustomerDisplayWindowTest, ARequestThatCannotBeWrittenIsLoggedAndTheDisplayStillStarts)
{
    // A folder where the request file goes: the rename onto it fails.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("customer_display_request/inside")));
    RecordingProgram program;
    EXPECT_TRUE(runTask(openCustomerDisplayWindow(QStringLiteral("cart-1"), QStringLiteral("en"), std::nullopt,
                                                  program.path())));
    ASSERT_TRUE(waitUntil([&] { return program.record().has_value(); }));
    // Only the arguments are compared, because the request part of the record has no file to come
    // from here.
    EXPECT_TRUE(program.record()->startsWith(QStringLiteral("[--customer-display]\n[cart-1]\n[--locale]\n[en]\n")));
    EXPECT_TRUE(log().contains(QStringLiteral(" pos customer-display-window:request\n"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("customer-display-window:exec")));
}

}  // namespace
