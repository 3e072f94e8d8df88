#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "cloud/standin_cloud.h"
#include "data/branch_store.h"
#include "data/locale_store.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/remote/api_exception.h"
#include "data/sync/initial_download_store.h"
#include "data/sync/sync_service.h"
#include "data/tenant_store.h"
#include "support/captured_qt_messages.h"
#include "support/no_central_api.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "ui/app_root.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/sync_download_screen.h"
#include "ui/theme.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;
using tillora::test::waitUntil;

namespace {

// The product pull stands apart from the stand-in: it fails as often as told
// and otherwise pulls nothing.
class ScriptedPull final : public SyncService {
public:
    // The automatic sync's passes (the root keeps it) push and pull nothing.
    QCoro::Task<SyncReport> sync() override { co_return SyncReport{}; }
    QCoro::Task<PullResult> pullProducts() override
    {
        // Failed calls count too. With failures at 1, the first call sets pulls to 1 and throws;
        // the second sets it to 2 and returns an empty result. As this is a coroutine, the
        // exception reaches the caller when it awaits the task.
        ++pulls;
        if (failures > 0) {
            --failures;
            throw ApiException(ApiErrorKind::http, QStringLiteral("Try later"), 422);
        }
        co_return PullResult{};
    }
    int pulls = 0;
    int failures = 0;
};

class SyncDownloadScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTilloraTheme(*qApp);
        ASSERT_TRUE(cloud.start());
    }
    // Lays the page out as it will be drawn, then saves it.
    static void screenshot(AppRoot& root, const char* name)
    {
        // One layout pass can post further requests to parent widgets, hence the repeats. Only
        // LayoutRequest events are delivered, so these passes do not move the download on.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        tillora::test::saveScreenshot(&root, QString::fromLatin1(name));
    }

    // A till signed in to the demo restaurant, branch 1 chosen; `baseUrl`
    // defaults to the stand-in's.
    std::unique_ptr<AppRoot> start(std::optional<QString> baseUrl = std::nullopt, QString language = "en")
    {
        // The tenant and branch fixed here match the flag name that marked() looks for.
        auto root = std::make_unique<AppRoot>(std::vector<state::Override>{
            tenantBaseUrlProvider.overrideWithValue(baseUrl.value_or(cloud.apiBaseUrl())),
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            initialSelectedBranchProvider.overrideWithValue(qint64(1)),
            initialLocaleProvider.overrideWithValue(language),
            syncServiceProvider.overrideWithValue(pull),
            test::noCentralApi()});
        root->resize(1000, 700);
        root->show();
        root->container().notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
        return root;
    }

    // Null while the overlay shows another page or none, so a test has to wait for the page before
    // using the result.
    static SyncDownloadScreen* screenOf(AppRoot& root)
    {
        return qobject_cast<SyncDownloadScreen*>(root.overlays()->page());
    }
    // Looks the screen up on each poll, as it may not exist yet, and waits for busy to end as well
    // as for an error to be set.
    static bool failedOn(AppRoot& root)
    {
        return waitUntil([&] {
            auto* screen = screenOf(root);
            return screen && screen->error() && !screen->isBusy();
        });
    }
    static QString text(QWidget* screen, const char* name)
    {
        return screen->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    static QPushButton* button(QWidget* screen, const char* name)
    {
        return screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    bool marked() const { return QFile::exists(folder.filePath(QStringLiteral("initdl_demo_1.flag"))); }

    // Members are destroyed in reverse order, so the support folder outlasts the cloud and the
    // fixture's hold on the pull. Each test's root is a local variable and goes before them.
    DecidedSupportFolder folder;
    cloud::StandinCloud cloud;
    std::shared_ptr<ScriptedPull> pull = std::make_shared<ScriptedPull>();
};

}  // namespace

TEST_F(SyncDownloadScreenTest, DownloadRunsToTheShellAndMarksTheBranch)
{
    auto root = start();
    ASSERT_TRUE(waitUntil([&] { return root->route().page == RootPage::firstDownload; }));
    auto* screen = screenOf(*root);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isBusy());
    screenshot(*root, "sync_download_running");

    ASSERT_TRUE(waitUntil([&] { return root->route().page == RootPage::shell; }, std::chrono::seconds(10)));
    EXPECT_EQ(root->route().branchId, 1);
    EXPECT_TRUE(marked());
    EXPECT_FALSE(cloud.requestsTo("GET", "/api/v1/tables/viewer").isEmpty()) << "the run went to its last step";
}

TEST_F(SyncDownloadScreenTest, LostLinkShowsTheOfflineHintAndContinuingAnywayGoesOn)
{
    QString closed;
    {
        cloud::StandinCloud gone;
        ASSERT_TRUE(gone.start());
        closed = gone.apiBaseUrl();
    }  // its port is closed from here on
    auto root = start(closed);
    ASSERT_TRUE(failedOn(*root));
    auto* screen = screenOf(*root);
    // For a lost link error() holds a text key, and the label shows its translation. For a cloud
    // error, as in the retry test, it holds the exception's message, shown as it stands.
    EXPECT_EQ(screen->error(), QStringLiteral("download_offline_hint"));
    EXPECT_EQ(text(screen, "sync_download_error_title"), QStringLiteral("Couldn't download your data"));
    EXPECT_EQ(text(screen, "sync_download_error_text"),
              QStringLiteral("Check your connection and try again. You can continue and it will keep syncing in the "
                             "background."));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sync_download_progress"))->isVisible());
    screenshot(*root, "sync_download_failed");
    EXPECT_FALSE(marked());

    // Continuing marks the branch although the download failed: the flag is absent before the
    // click and present after it.
    QTest::mouseClick(button(screen, "sync_download_continue"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return root->route().page == RootPage::shell; }));
    EXPECT_TRUE(marked());
}

TEST_F(SyncDownloadScreenTest, TheErrorBoxShowsAllItsLinesAtAnyWidthAndQtHasNothingToWarnAbout)
{
    // Declared before the root so that it also captures warnings from building and showing it.
    test::CapturedQtMessages messages;
    QString closed;
    {
        cloud::StandinCloud gone;
        ASSERT_TRUE(gone.start());
        closed = gone.apiBaseUrl();
    }
    auto root = start(closed, QStringLiteral("ar"));
    ASSERT_TRUE(failedOn(*root));
    auto* error = screenOf(*root)->findChild<QLabel*>(QStringLiteral("sync_download_error_text"));
    for (const int width : {1000, 360, 300, 700}) {
        root->resize(width, 700);
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        // heightForWidth() is the height the wrapped text needs at the label's present width, so a
        // smaller height would hide lines.
        EXPECT_GE(error->height(), error->heightForWidth(error->width())) << "cut short at " << width;
    }
    screenshot(*root, "sync_download_failed_ar_narrow");
    EXPECT_TRUE(messages.warnings().isEmpty()) << messages.warnings().join(u'\n').toStdString();
}

TEST_F(SyncDownloadScreenTest, CloudErrorShowsItsMessageAndRetryStartsAgain)
{
    // Set before start(), because the download begins without a further step from the test.
    pull->failures = 1;
    auto root = start(std::nullopt, QStringLiteral("ar"));
    ASSERT_TRUE(failedOn(*root));
    auto* screen = screenOf(*root);
    EXPECT_EQ(screen->error(), QStringLiteral("Try later"));
    EXPECT_EQ(text(screen, "sync_download_error_text"), QStringLiteral("Try later"));
    EXPECT_EQ(text(screen, "sync_download_error_title"), QStringLiteral("تعذر تنزيل بياناتك"));
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    screenshot(*root, "sync_download_failed_ar");
    EXPECT_FALSE(marked());

    QTest::mouseClick(button(screen, "sync_download_retry"), Qt::LeftButton);
    // Checked with no wait: the click itself must set busy and clear the error on the same screen
    // object.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->error());
    EXPECT_FALSE(button(screen, "sync_download_retry")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return root->route().page == RootPage::shell; }, std::chrono::seconds(10)));
    EXPECT_TRUE(marked());
    // One failed pull and one from the retry; passes of sync() do not touch this counter.
    EXPECT_EQ(pull->pulls, 2);
}

TEST_F(SyncDownloadScreenTest, StepsAndPercentFollowTheReports)
{
    auto root = start(QStringLiteral("http://127.0.0.1:9/api/v1"));
    // Waits for the screen to exist, not for a result, because the checks below are about its
    // state before the first report.
    ASSERT_TRUE(waitUntil([&] { return screenOf(*root) != nullptr; }));
    auto* screen = screenOf(*root);
    auto* bar = screen->findChild<QProgressBar*>(QStringLiteral("sync_download_progress"));
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator. The percent
    // label is a separate widget and reads 0% meanwhile.
    EXPECT_EQ(bar->maximum(), 0) << "the bar moves without a value before the first report";
    EXPECT_EQ(text(screen, "sync_download_step"), QStringLiteral("Configuration"));
    EXPECT_EQ(text(screen, "sync_download_percent"), QStringLiteral("0%"));
}
