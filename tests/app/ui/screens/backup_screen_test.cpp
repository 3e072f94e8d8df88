/*
 * Drives the backup page through its widgets, found by object name, and checks what it shows at
 * each change, the archive it writes and the message after a failure. Each test calls open(),
 * which builds a container with the test's file dialogs and folders and puts the page on it; from
 * then on the page's stateChanged signal appends a snapshot of the widgets to a list. A click
 * starts the backup, and waitForTheEnd() spins the event loop until the page has no progress left.
 * Tests that need a backup stopped midway hold either the save dialog or the database's worker.
 */
#include "ui/screens/backup_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTextEdit>

#include "async/completion.h"
#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "data/file_dialogs_provider.h"
#include "data/local/app_database_provider.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "support/scripted_file_dialogs.h"
#include "../../data/backup/backup_fixture.h"

namespace tillora {
namespace {

using test::runTask;

// A save dialog that stays open until the test closes it.
class HeldFileDialogs final : public platform::FileDialogService {
public:
    // A backup only saves, so this side answers at once and never waits on the gate.
    QCoro::Task<platform::FileDialogAnswer> openFile(platform::FileTypeFilter) override
    {
        co_return platform::FileDialogAnswer::notAvailable();
    }
    QCoro::Task<platform::FileDialogAnswer> saveFile(QString) override
    {
        // Counted before the coroutine suspends, so a test that waits for calls == 1 knows that
        // the dialog is open.
        ++calls;
        // The local copy keeps the completion alive while this coroutine waits on it. The answer
        // is read after the wait, so it is the one close() stored.
        auto gate = gate_;
        co_await Completion::wait(gate);
        co_return answer;
    }
    void close(platform::FileDialogAnswer given)
    {
        // Stored before the gate finishes, because finishing it lets the waiting saveFile() go on
        // and read the answer. The gate is not renewed, so one object serves for one held dialog.
        answer = std::move(given);
        gate_->finish();
    }

    int calls = 0;

private:
    platform::FileDialogAnswer answer;
    std::shared_ptr<Completion> gate_ = std::make_shared<Completion>();
};

// What the page showed at one change of its state.
struct Shown {
    bool createButton;
    bool progressBlock;
    // Read even while the progress block is hidden, so it still says 100 after a finished backup.
    int bar;
    QString stage;
    bool success;
    bool error;
    // Lets a test compare the whole list of states with one EXPECT_EQ.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument lookup and uses it when a comparison fails, so the message
// names the fields instead of dumping bytes.
void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "{create " << shown.createButton << ", progress " << shown.progressBlock << " " << shown.bar << " \""
         << shown.stage.toStdString() << "\", success " << shown.success << ", error " << shown.error << "}";
}

class BackupScreenTest : public test::ScreenFixture {
protected:
    void TearDown() override
    {
        // A test that stopped early may have left the worker parked in holdTheDatabase(), and
        // closing the database must not be left waiting for it. Spare permits do nothing when no
        // job waits.
        blocker.release(100);
        if (auto db = container->read(appDatabaseProvider))
            runTask(db->close());
        ScreenFixture::TearDown();
    }

    // Replaces the container and the page with new ones for the tenant "demo". A test that opens
    // twice closes the first database itself before the second call, because TearDown() closes
    // only that of the last container.
    BackupScreen* open(std::shared_ptr<platform::FileDialogService> fileDialogs,
                       std::vector<state::Override> more = {})
    {
        std::vector<state::Override> overrides = {
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            fileDialogsProvider.overrideWithValue(std::move(fileDialogs)),
            backupServiceProvider.overrideWith([this](state::Ref& ref) {
                // places() runs when the provider builds the service, not inside open(). The
                // failure cases rely on this: they change `largest` and `temporaryPath` after
                // open() but before the click.
                return std::make_shared<BackupService>(ref.watch(appDatabaseProvider), ref.watch(tenantSlugProvider),
                                                       ref.watch(fileDialogsProvider), places());
            }),
        };
        for (auto& o : more)
            overrides.push_back(std::move(o));
        // The language follows the new container from now on.
        languageBinding.reset();
        container = std::make_unique<state::Container>(std::move(overrides));
        screen = present(new BackupScreen(*container));
        // The page is also the context object, so the connection ends with it. The list is not
        // cleared here, so a test that compares it should open the page once.
        QObject::connect(screen, &BackupScreen::stateChanged, screen, [this] { shown.push_back(now()); });
        return screen;
    }
    BackupPlaces places() const
    {
        const QString temp = temporaryPath.isEmpty() ? temporary.path() : temporaryPath;
        // Only the path is built; the folder is not made here, so a save to it starts without one.
        const QString docs = documents.filePath(QStringLiteral("Documents"));
        // The lambdas hold copies of the paths, so a service already built keeps its folders when
        // a test changes `temporaryPath` later.
        return {.temporaryFolder = [temp] { return temp; },
                .documentsFolder = [docs] { return docs; },
                .largest = largest,
                .syncFolder = nullptr};
    }
    const AppDatabase& database() const { return *container->read(appDatabaseProvider); }
    Shown now() const
    {
        return {isShown("backup_create"), isShown("backup_progress"), find<QProgressBar>("backup_progress_bar")->value(),
                find<QLabel>("backup_stage")->text(), isShown("backup_success"), isShown("backup_error")};
    }
    bool isShown(const char* name) const
    {
        // isVisibleTo() asks whether the widget would show if the page did, so the answer depends
        // on what the page hides and not on the state of the window.
        auto* widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(screen);
    }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void waitForTheEnd()
    {
        // No progress means the end of any outcome: saved, cancelled or failed. Tests call this
        // straight after a click, so the page has to set its progress within the click, or the
        // wait would end before the backup began.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->progress(); }, std::chrono::minutes(1)));
        QApplication::processEvents();
    }
    // Holds the database's worker until released: the backup waits at its
    // snapshot.
    void holdTheDatabase()
    {
        // Detached, because the job blocks until this same thread releases the semaphore; waiting
        // for it here would never return.
        runDetached(database().sql().onWorker([&] { blocker.acquire(); }), QStringLiteral("hold the database"));
    }

    QTemporaryDir temporary;
    QString temporaryPath;  // empty: `temporary`
    QTemporaryDir documents;
    QTemporaryDir destinations;
    // Handed to the service as its size limit. A test lowers it to make a small database count as
    // too large.
    quint64 largest = kZipLargestValue;
    // Starts with no permits, so acquire() blocks until a test or TearDown() releases one.
    QSemaphore blocker;
    ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3), Qt::LocalTime)};
    BackupScreen* screen = nullptr;
    std::vector<Shown> shown;
};

// The page before any backup. A page opened again after a backup must show the same.
const Shown kFirstState{true, false, 0, QString(), false, false};

TEST_F(BackupScreenTest, ShowsEachStageThenTheSavedFileWithItsSizeAndCounts)
{
    auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
    open(dialogs);
    // The 12 orders and 3 customers come back in the counts line below.
    test::fillTill(database(), 12, 3);
    EXPECT_EQ(now(), kFirstState);
    const QString path = destinations.filePath(QStringLiteral("friday.zip"));
    dialogs->choose(path);
    click("backup_create");
    waitForTheEnd();

    // The click itself shows "Preparing…" at 5, and the service's first report repeats it, hence
    // two equal entries. In the last entry the bar and stage keep 100 and "Done" although their
    // block is hidden.
    const std::vector<Shown> expected{
        {false, true, 5, QStringLiteral("Preparing…"), false, false},
        {false, true, 5, QStringLiteral("Preparing…"), false, false},  // the service's own first report
        {false, true, 20, QStringLiteral("Copying the database…"), false, false},
        {false, true, 60, QStringLiteral("Packaging the backup…"), false, false},
        {false, true, 85, QStringLiteral("Saving to the chosen location…"), false, false},
        {false, true, 100, QStringLiteral("Done"), false, false},
        {true, false, 100, QStringLiteral("Done"), true, false},
    };
    // Compares order and number too, so one extra or missing stateChanged signal fails the test.
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(screen->result());
    EXPECT_EQ(screen->result()->path, path);
    EXPECT_EQ(find<QTextEdit>("backup_success_path")->toPlainText(), path);
    EXPECT_EQ(text("backup_saved_size"), readableSize(QFileInfo(path).size()));
    EXPECT_TRUE(isShown("backup_counts"));
    EXPECT_EQ(text("backup_counts"), QStringLiteral("12 orders · 3 customers"));
    EXPECT_FALSE(isShown("backup_fallback_hint"));
    QTemporaryDir into;
    test::checkArchive(path, into.path(), folder.filePath(QStringLiteral("tillora_demo.sqlite")));

    // "Copy path" puts the path on the clipboard and says so in green.
    click("backup_copy_path");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Path copied"));
    EXPECT_EQ(host->notices()->current()->tone, NoticeTone::success);
}

TEST_F(BackupScreenTest, WithoutCountsOrASaveDialogTheCountsGoAndTheFolderHintComes)
{
    auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
    open(dialogs);
    // Without this table the customers can't be counted, but the database can still be copied, so
    // the backup succeeds without counts.
    runTask(database().sql().run([](sql::SqlSession& s) { s.run(QStringLiteral("DROP TABLE customers")); }));
    dialogs->beUnavailable();
    click("backup_create");
    waitForTheEnd();
    ASSERT_TRUE(screen->result());
    // Stands for "not counted" and is what hides the counts line, unlike a till with 0 orders.
    EXPECT_EQ(screen->result()->orders, -1);
    EXPECT_FALSE(isShown("backup_counts"));
    EXPECT_TRUE(isShown("backup_fallback_hint"));
    EXPECT_EQ(text("backup_fallback_hint"),
              QStringLiteral("Open the Files app → On My iPad → Tillora to copy it to a computer or iCloud."));
    EXPECT_TRUE(screen->result()->path.startsWith(documents.filePath(QStringLiteral("Documents/tillora-backup-demo-"))));
    QTemporaryDir into;
    test::checkArchive(screen->result()->path, into.path());
}

TEST_F(BackupScreenTest, ACancelledDialogShowsNeitherResultNorError)
{
    auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
    open(dialogs);
    dialogs->cancel();
    click("backup_create");
    waitForTheEnd();
    EXPECT_EQ(now().createButton, true);
    EXPECT_FALSE(isShown("backup_progress"));
    EXPECT_FALSE(isShown("backup_success"));
    EXPECT_FALSE(isShown("backup_error"));
    EXPECT_EQ(test::entriesOf(destinations.path()), QStringList());
}

TEST_F(BackupScreenTest, EachFailureShowsItsMessageAndDetailAndTryAgainWorks)
{
    // A regular file where a folder is expected: nothing can be created below it, so it breaks the
    // destination in one case and the work folder in another without touching permissions.
    const QString regular = destinations.filePath(QStringLiteral("a-file"));
    {
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        // Runs after open() and the filling of the till, just before the click.
        std::function<void(test::ScriptedFileDialogs&)> arrange;
        QString message;
        QString detailHolds;  // empty: no detail
    };
    const Case cases[] = {
        {"a destination that can't be written",
         [&](test::ScriptedFileDialogs& d) { d.choose(regular + QStringLiteral("/b.zip")); },
         BackupException::notSaved(), regular + QStringLiteral("/b.zip")},
        {"a database too large for one file",
         [&](test::ScriptedFileDialogs& d) {
             // 1024 bytes is less than a database with 20 orders takes, so the limit is met
             // without writing a huge file.
             largest = 1024;
             d.choose(destinations.filePath(QStringLiteral("big.zip")));
         },
         BackupException::tooLarge(), QString()},
        {"a work folder that can't be made",
         [&](test::ScriptedFileDialogs& d) {
             // The destination in this case is good, so the failure can only come from the work
             // folder.
             temporaryPath = regular;
             d.choose(destinations.filePath(QStringLiteral("c.zip")));
         },
         BackupException::notCreated(), QStringLiteral("cannot be created")},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
        // The previous case may have changed these two, and the new service must start from the
        // normal values.
        temporaryPath.clear();
        largest = kZipLargestValue;
        open(dialogs);
        // Every round opens the same tenant, so the rows get a label of their own: round-1,
        // round-2, round-3.
        test::fillTill(database(), 20, 2, 200, QStringLiteral("round-%1").arg(++round));
        c.arrange(*dialogs);
        click("backup_create");
        waitForTheEnd();
        EXPECT_FALSE(isShown("backup_progress"));
        EXPECT_FALSE(isShown("backup_success"));
        ASSERT_TRUE(isShown("backup_error"));
        EXPECT_EQ(text("backup_error_message"), c.message);
        // The detail label must be hidden, not just empty, when the failure has no detail.
        EXPECT_EQ(isShown("backup_error_detail"), !c.detailHolds.isEmpty());
        if (!c.detailHolds.isEmpty())
            EXPECT_TRUE(text("backup_error_detail").contains(c.detailHolds)) << text("backup_error_detail").toStdString();
        EXPECT_EQ(text("backup_nothing_changed"), QStringLiteral("Nothing was changed on this device — you can try again."));
        EXPECT_TRUE(isShown("backup_try_again"));
        // Closed before the next open() drops the container that holds it.
        runTask(database().close());
    }

    // After a failure, "Try again" runs a new backup, and the error goes.
    auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
    temporaryPath.clear();
    largest = kZipLargestValue;
    open(dialogs);
    dialogs->choose(regular + QStringLiteral("/b.zip"));
    click("backup_create");
    waitForTheEnd();
    ASSERT_TRUE(isShown("backup_error"));
    dialogs->choose(destinations.filePath(QStringLiteral("again.zip")));
    click("backup_try_again");
    // Checked before the event loop runs again: the old error goes within the click, not when the
    // new backup ends.
    EXPECT_FALSE(isShown("backup_error"));
    waitForTheEnd();
    EXPECT_TRUE(isShown("backup_success"));
    EXPECT_FALSE(isShown("backup_error"));
    // One call for each run, so the second backup asks for a place again instead of reusing the
    // one that failed.
    EXPECT_EQ(dialogs->calls().size(), 2u);
    QTemporaryDir into;
    test::checkArchive(destinations.filePath(QStringLiteral("again.zip")), into.path());
}

TEST_F(BackupScreenTest, NoSecondBackupWhileOneRuns)
{
    auto dialogs = std::make_shared<HeldFileDialogs>();
    open(dialogs);
    click("backup_create");
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->calls == 1; }));
    EXPECT_FALSE(isShown("backup_create"));
    EXPECT_TRUE(isShown("backup_progress"));
    // Called directly, because the button is hidden by now and can't be clicked. Both calls must
    // do nothing while the first backup waits in its dialog.
    screen->run();
    screen->run();
    QApplication::processEvents();
    dialogs->close(platform::FileDialogAnswer::chosen(destinations.filePath(QStringLiteral("one.zip"))));
    waitForTheEnd();
    EXPECT_TRUE(isShown("backup_success"));
    // A second backup would have opened a dialog of its own and made this 2 or more.
    EXPECT_EQ(dialogs->calls, 1);
    EXPECT_EQ(test::entriesOf(destinations.path()), QStringList{"one.zip"});
    QTemporaryDir into;
    test::checkArchive(destinations.filePath(QStringLiteral("one.zip")), into.path());
}

TEST_F(BackupScreenTest, LeavingThePageLetsTheBackupFinishAndAPageOpenedAgainStartsEmpty)
{
    auto dialogs = std::make_shared<HeldFileDialogs>();
    open(dialogs);
    test::fillTill(database(), 4, 1);
    click("backup_create");
    ASSERT_TRUE(test::waitUntil([&] { return dialogs->calls == 1; }));
    // From here `screen` must not be used until it is set again below.
    host->setPage(new QWidget);  // the backup page goes
    QApplication::processEvents();
    const QString path = destinations.filePath(QStringLiteral("background.zip"));
    dialogs->close(platform::FileDialogAnswer::chosen(path));
    // With the page gone there is no progress to watch. The file alone doesn't prove the end, so
    // the test also waits until the work folder is removed.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(path) && test::workFoldersIn(temporary.path()).isEmpty(); }));
    QTemporaryDir into;
    test::checkArchive(path, into.path());

    // Not through open(), which would build a new container: the point is a new page on the
    // container that has just run a backup.
    screen = present(new BackupScreen(*container));
    EXPECT_EQ(now(), kFirstState);
    EXPECT_FALSE(screen->result());
}

TEST_F(BackupScreenTest, TheCardHeadingIsCapitalsWithSpacingExceptInArabic)
{
    open(std::make_shared<test::ScriptedFileDialogs>());
    auto* heading = find<QLabel>("backup_card_heading");
    EXPECT_EQ(heading->text(), QStringLiteral("WHAT'S IN THE FILE"));
    // Arabic letters join, and spacing would pull them apart, so the heading loses it below.
    EXPECT_GT(heading->font().letterSpacing(), 0);
    EXPECT_EQ(heading->font().pixelSize(), 12);
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(heading->text(), QStringLiteral("محتويات الملف"));
    EXPECT_EQ(heading->font().letterSpacing(), 0);
    // No backup has run, so the change of language must not bring up a stage text.
    EXPECT_EQ(text("backup_stage"), QString());
    EXPECT_EQ(find<QPushButton>("backup_create")->text(), QStringLiteral("إنشاء نسخة احتياطية"));
}

TEST_F(BackupScreenTest, Screenshots)
{
    auto held = std::make_shared<HeldFileDialogs>();
    open(held);
    test::fillTill(database(), 152, 37, 3000);
    shootAllWays(QStringLiteral("backup_start"));

    // Held at the snapshot: the database's worker is busy.
    click("backup_create");
    ASSERT_TRUE(test::waitUntil([&] { return held->calls == 1; }));
    // The order matters: the dialog is already open, so the backup has got that far, and the
    // worker is busy before the dialog closes. The backup then goes on to its snapshot and stays
    // there for the pictures.
    holdTheDatabase();
    held->close(platform::FileDialogAnswer::chosen(
        destinations.filePath(QStringLiteral("tillora-backup-demo-20260307-0905.zip"))));
    ASSERT_TRUE(test::waitUntil([&] { return screen->progress() && screen->progress()->stage == BackupStage::snapshot; }));
    shootAllWays(QStringLiteral("backup_running"));
    // One permit is enough for the one job that waits.
    blocker.release();
    waitForTheEnd();
    ASSERT_TRUE(isShown("backup_success"));
    shootAllWays(QStringLiteral("backup_saved"));

    auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
    runTask(database().close());
    open(dialogs);
    runTask(database().sql().run([](sql::SqlSession& s) { s.run(QStringLiteral("DROP TABLE customers")); }));
    dialogs->beUnavailable();
    click("backup_create");
    waitForTheEnd();
    ASSERT_TRUE(isShown("backup_fallback_hint"));
    shootAllWays(QStringLiteral("backup_saved_to_documents"));

    // A file with the name of a drive, so that saving below it fails and the picture shows a
    // lifelike path.
    const QString drive = destinations.filePath(QStringLiteral("USB-DRIVE"));
    {
        QFile notAFolder(drive);
        ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    }
    // Same page and container as the step before, so the error has to take the place of the saved
    // result.
    dialogs->choose(drive + QStringLiteral("/tillora-backup-demo-20260307-0905.zip"));
    click("backup_create");
    waitForTheEnd();
    ASSERT_TRUE(isShown("backup_error"));
    shootAllWays(QStringLiteral("backup_failed"));
}

}  // namespace
}  // namespace tillora
