/*
 * Starts the application in-process with different arguments and support-folder contents, then
 * checks which root widget comes back, what its container resolves and which diagnostics role and
 * log file are in use. The type of the returned widget tells the outcomes apart: a till, a
 * customer display, an edge window, a plain page saying the start failed, or the blocked app.
 * Folder contents have to be written before startApplication runs, because the start reads them.
 * Diagnostics keeps its role and log path in process-wide state, so the fixture resets it around
 * each test, and a later start takes it over from an earlier one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>

#include "data/branch_store.h"
#include "data/diagnostics.h"
#include "data/locale_store.h"
#include "data/pos/customer_display_feed.h"
#include "data/pos/photo_cache.h"
#include "data/printing/initial_printers_provider.h"
#include "data/sync/api_client_provider.h"
#include "data/tenant_store.h"
#include "edge/edge_entrypoint.h"
#include "edge/window/edge_app.h"
#include "support/local_tenant_api.h"
#include "support/no_central_api.h"
#include "support/reserved_port.h"
#include "support/scoped_env.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "ui/app_root.h"
#include "ui/app_start.h"
#include "ui/role_page.h"
#include "ui/screens/customer_display_screen.h"
#include "ui/support_root_blocked_app.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;
using tillora::test::ScopedEnv;
using tillora::test::TempSupportFolder;

namespace {

// Supplies the environment guards, the API overrides and the diagnostics reset, so that a start
// depends neither on the machine nor on the test that ran before.
class AppStartTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a role or log path left by another test out of this one, and
    // leaves none behind for the next.
    void SetUp() override { Diagnostics::resetForTesting(); }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // Finds a label by object name anywhere below the page. A missing label gives an empty string,
    // so a wrong page shows up as a failed comparison and not as a null dereference.
    static QString text(QWidget* page, const char* name)
    {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // What the runner would hand over, with the restaurant's and the maker's
    // APIs on this machine: no start looks a host up.
    std::vector<state::Override> local() const { return {test::localTenantApi(nowhere.port()), test::noCentralApi()}; }

    // Expected base URLs are built from this same port, so a test that compares a URL must use the
    // fixture's instance.
    test::ReservedPort nowhere;
    // Members are built before SetUp and destroyed after TearDown, so both guards hold through the
    // whole test, including a second start.
    ScopedEnv noEdge{"TILLORA_EDGE"};
    ScopedEnv noDisplay{"TILLORA_CUSTOMER_DISPLAY"};
};

}  // namespace

TEST_F(AppStartTest, TillStartsFromItsFilesAndLogsAsPos)
{
    DecidedSupportFolder folder;
    folder.write("tillora_tenant", "acme");
    folder.write("tillora_locale", "ar");
    // The line break after the digits must not matter: the branch is read back below as the number
    // 12.
    folder.write("tillora_branch", "12\n");
    folder.write("tillora_printers.json",
                 R"([{"id":"p1","name":"Front","role":"cashier","connection":"network","address":"10.0.0.9"}])");

    // The caller owns the returned widget. It is declared after the folder, so it is destroyed
    // before the folder object is.
    std::unique_ptr<QWidget> page(startApplication({}, local()));
    auto* root = qobject_cast<AppRoot*>(page.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->container().read(tenantSlugProvider), QStringLiteral("acme"));
    // The base URL joins the local API's port with the slug read from the file, which is why acme
    // appears in its path.
    EXPECT_EQ(root->container().read(tenantBaseUrlProvider),
              QStringLiteral("http://127.0.0.1:%1/acme/api/v1").arg(nowhere.port()));
    EXPECT_EQ(root->container().read(localeProvider), QStringLiteral("ar"));
    EXPECT_EQ(root->container().read(selectedBranchProvider), 12);
    const auto printers = root->container().read(initialPrintersProvider);
    // Presence is tested before size, so an absent list fails here, and front() below can rely on
    // one entry.
    ASSERT_TRUE(printers && printers->size() == 1);
    EXPECT_EQ(printers->front().name, QStringLiteral("Front"));
    EXPECT_EQ(PhotoCache::heldFolder(), folder.filePath("tillora_photos"));
    // Nothing above created this folder, so its existence shows that the start makes it.
    EXPECT_TRUE(QDir(folder.filePath("tillora_photos")).exists());
    EXPECT_EQ(Diagnostics::role(), DiagnosticsRole::pos);
    EXPECT_EQ(Diagnostics::logPath(), folder.filePath("tillora-diagnostics.log"));
}

TEST_F(AppStartTest, TillWithoutFilesStartsWithNothingChosen)
{
    DecidedSupportFolder folder;
    // Locale text is matched by case: AR is not taken as ar, and the start falls back to en
    // instead of failing.
    folder.write("tillora_locale", "AR");
    std::unique_ptr<QWidget> page(startApplication({}, local()));
    auto* root = qobject_cast<AppRoot*>(page.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->container().read(tenantSlugProvider), std::nullopt);
    EXPECT_EQ(root->container().read(localeProvider), QStringLiteral("en"));
    EXPECT_EQ(root->container().read(selectedBranchProvider), std::nullopt);
}

TEST_F(AppStartTest, FailedStartIsLoggedAsUncaughtAndSaysSo)
{
    DecidedSupportFolder folder;
    // An ordinary file under the name the photo folder needs makes creating that folder fail,
    // which forces the start to fail partway.
    folder.write("tillora_photos", "a file where the photo folder belongs");
    std::unique_ptr<QWidget> page(startApplication({}, local()));
    // The failure does not escape startApplication; it comes back as a page that can be shown like
    // the others.
    ASSERT_NE(qobject_cast<RolePage*>(page.get()), nullptr);
    EXPECT_EQ(text(page.get(), "plain_page_title"), QStringLiteral("Tillora could not start"));
    // The log must exist by now: the start records the failure before it returns.
    const QString log = QString::fromUtf8(*folder.contents("tillora-diagnostics.log"));
    // An entry's heading ends with the role and the kind of failure, and the message follows on
    // the next line.
    EXPECT_TRUE(log.contains(" pos uncaught\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("could not create the photo folder")) << log.toStdString();
}

TEST_F(AppStartTest, CustomerDisplayTakesItsLaunchUncheckedAndReadsNoFile)
{
    DecidedSupportFolder folder;
    // This tenant disagrees with the arguments on purpose: the display must end up with acme from
    // its launch, not with other.
    folder.write("tillora_tenant", "other");
    std::unique_ptr<QWidget> page(
        startApplication({"--customer-display", "cart-7", "--tenant", "acme", "--locale", "fr"}, local()));
    auto* role = qobject_cast<CustomerDisplayApp*>(page.get());
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->windowTitle(), QStringLiteral("Tillora"));
    EXPECT_EQ(role->screen()->tokenInUse(), QStringLiteral("cart-7"));
    EXPECT_EQ(role->findChild<QPushButton*>(QStringLiteral("cd_open_window")), nullptr);
    EXPECT_EQ(role->container().read(tenantSlugProvider), QStringLiteral("acme"));
    EXPECT_EQ(role->container().read(customerDisplayApiBaseProvider),
              QStringLiteral("http://127.0.0.1:%1/acme/api/v1").arg(nowhere.port()));
    EXPECT_EQ(role->container().read(localeProvider), QStringLiteral("fr"));
    EXPECT_EQ(Diagnostics::role(), DiagnosticsRole::customerDisplay);
    // The display logs under a different file name than the till, so the two do not mix their
    // entries when they share a folder.
    EXPECT_EQ(Diagnostics::logPath(), folder.filePath("tillora-display-diagnostics.log"));
}

TEST_F(AppStartTest, EdgeLogsAsEdgeAndOpensItsStatusWindow)
{
    DecidedSupportFolder folder;
    // Port 0 asks the system for a free port. The number is unknown beforehand, so the shown port
    // is compared with the bound one.
    std::unique_ptr<QWidget> page(startApplication({"--edge", "--port", "0"}, local()));
    // The window owns the running edge and shows the port it is bound to.
    auto* window = qobject_cast<EdgeApp*>(page.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tillora Edge"));
    ASSERT_TRUE(window->edge().server->boundPort());
    EXPECT_EQ(window->edge().portShown(), *window->edge().server->boundPort());
    EXPECT_EQ(Diagnostics::role(), DiagnosticsRole::edge);
    EXPECT_EQ(Diagnostics::logPath(), folder.filePath("tillora-edge-diagnostics.log"));

    // Not bound (the port is taken): the default port, as the pairing payload shows it.
    QTcpServer holder;
    // The system picks a free port and this listener keeps it for the rest of the test, so the
    // second edge finds it taken. A failed bind must not fail the start: a window still comes
    // back.
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    std::unique_ptr<QWidget> unbound(
        startApplication({"--edge", "--port", QString::number(holder.serverPort())}, local()));
    auto* unboundWindow = qobject_cast<EdgeApp*>(unbound.get());
    ASSERT_NE(unboundWindow, nullptr);
    EXPECT_FALSE(unboundWindow->edge().server->boundPort());
    EXPECT_EQ(unboundWindow->edge().portShown(), 8788);
}

TEST_F(AppStartTest, BlockedFolderRunsOnlyTheBlockedAppAndWritesNothing)
{
    TempSupportFolder folder;
    // With a file in both the primary and the alternative folder, the start is blocked instead of
    // picking one of them.
    folder.put("com.corvath/Tillora/tillora_tenant", "acme");
    folder.put("Corvath/Tillora/tillora.sqlite");
    // The edge argument does not lead to an edge window here: a blocked folder wins over the
    // requested role.
    std::unique_ptr<QWidget> page(startApplication({"--edge"}, local()));
    EXPECT_NE(qobject_cast<SupportRootBlockedApp*>(page.get()), nullptr);
    // Without a log path, not even a diagnostics entry can put a file into either folder.
    EXPECT_EQ(Diagnostics::logPath(), std::nullopt);
    // Comparing whole listings catches an added file as well as a removed one.
    EXPECT_EQ(QDir(folder.primary()).entryList(QDir::Files), QStringList{"tillora_tenant"});
    EXPECT_EQ(QDir(folder.alternative()).entryList(QDir::Files), QStringList{"tillora.sqlite"});
}

TEST_F(AppStartTest, EventFailuresAreTaggedByRole)
{
    DecidedSupportFolder folder;
    std::unique_ptr<QWidget> display(startApplication({"--customer-display", "cart-1"}, local()));
    recordEventFailure(std::make_exception_ptr(std::runtime_error("bad paint")));
    const QString displayLog = QString::fromUtf8(*folder.contents("tillora-display-diagnostics.log"));
    EXPECT_TRUE(displayLog.contains(" customerDisplay uncaught\nbad paint\n")) << displayLog.toStdString();

    // The display is still alive at this point; the role and the log follow the most recent start,
    // not the widgets that exist.
    std::unique_ptr<QWidget> till(startApplication({}, local()));
    recordEventFailure(std::make_exception_ptr(std::runtime_error("bad click")));
    const QString tillLog = QString::fromUtf8(*folder.contents("tillora-diagnostics.log"));
    EXPECT_TRUE(tillLog.contains(" pos platform\nbad click\n")) << tillLog.toStdString();
}

TEST_F(AppStartTest, TillLogsQtWarnings)
{
    DecidedSupportFolder folder;
    // The till has to start before the warning is raised, since it is the start that routes Qt's
    // messages into the log.
    std::unique_ptr<QWidget> till(startApplication({}, local()));
    qWarning("QPainter::begin: Paint device returned engine == 0");
    const QString log = QString::fromUtf8(*folder.contents("tillora-diagnostics.log"));
    EXPECT_TRUE(log.contains(" pos qt\nQPainter::begin: Paint device returned engine == 0\n")) << log.toStdString();
}
