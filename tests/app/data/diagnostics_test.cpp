/*
 * Checks the diagnostics log as text on disk: the layout of an entry, the cut of long stacks, the
 * rollover, the file per role, and silence when there is nowhere to write. The usual test settles
 * a support folder, calls init, writes entries and reads the file back. That order matters,
 * because init takes the log's path from the settled folder and a note made before it is dropped.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QFile>
#include <QStringList>

#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;

namespace {

// Clears the diagnostics state, which outlives a single test, before and after each one, so no log
// path or failure handler reaches the next. The clock stands still unless moved, which lets tests
// compare whole headers, time included.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override { Diagnostics::resetForTesting(); }
    void TearDown() override
    {
        Diagnostics::resetForTesting();
        setDetachedFailureHandler([](const QString&, std::exception_ptr) {});
    }

    // A missing file reads as empty text, so a test that must tell missing from empty asks the
    // folder itself.
    QString log(const DecidedSupportFolder& folder, const char* name = "tillora-diagnostics.log")
    {
        return QString::fromUtf8(folder.contents(QString::fromUtf8(name)).value_or(QByteArray()));
    }

    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123))};
};

}  // namespace

TEST_F(DiagnosticsTest, NoteIsAHeaderAndOneLine)
{
    DecidedSupportFolder folder;
    Diagnostics::init();
    EXPECT_EQ(Diagnostics::logPath(), folder.filePath("tillora-diagnostics.log"));
    Diagnostics::note("printer list imported");
    EXPECT_EQ(log(folder), "--- 2026-03-05T14:07:09.123 v1.0.0+14 pos note\nprinter list imported\n");
}

TEST_F(DiagnosticsTest, ErrorWithALongStackKeepsTwelveLines)
{
    DecidedSupportFolder folder;
    Diagnostics::init();
    QStringList stack;
    for (int i = 1; i <= 40; ++i)
        stack << QStringLiteral("#%1 frame").arg(i);
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0, 5)));
    // The message keeps its own line break and does not count towards the twelve stack lines: two
    // lines of message and frames #1 to #12 are written, #13 to #40 are dropped.
    Diagnostics::record(std::make_exception_ptr(std::runtime_error("socket closed\nby peer")), stack.join('\n') + '\n',
                        "uncaught");
    EXPECT_EQ(log(folder), "--- 2026-03-05T09:00:00.005 v1.0.0+14 pos uncaught\nsocket closed\nby peer\n" +
                               stack.mid(0, 12).join('\n') + "\n");
}

TEST_F(DiagnosticsTest, EntriesAppend)
{
    DecidedSupportFolder folder;
    Diagnostics::init();
    Diagnostics::note("one");
    Diagnostics::record(QStringLiteral("two"), std::nullopt, "sync");
    EXPECT_EQ(log(folder).count("--- "), 2);
    EXPECT_TRUE(log(folder).endsWith("pos sync\ntwo\n"));
}

TEST_F(DiagnosticsTest, RollsOverOnlyAbove512KiB)
{
    DecidedSupportFolder folder;
    Diagnostics::init();
    const QByteArray full(512 * 1024, 'x');
    folder.write("tillora-diagnostics.log.1", "older predecessor");

    folder.write("tillora-diagnostics.log", full);
    // The size is checked before the entry is added: the file stands at exactly the limit, so the
    // note is appended and takes it past.
    Diagnostics::note("at the limit");
    EXPECT_TRUE(log(folder).startsWith(QString::fromUtf8(full))) << "exactly 512 KiB is left alone";
    EXPECT_EQ(log(folder, "tillora-diagnostics.log.1"), "older predecessor");

    // One byte over is enough: the full file moves to .1 and the note opens a new one.
    const QByteArray over = full + "y";
    folder.write("tillora-diagnostics.log", over);
    Diagnostics::note("fresh file");
    EXPECT_EQ(folder.contents("tillora-diagnostics.log.1"), over) << "the predecessor is replaced";
    EXPECT_EQ(log(folder), "--- 2026-03-05T14:07:09.123 v1.0.0+14 pos note\nfresh file\n");
}

TEST_F(DiagnosticsTest, EachRoleWritesItsOwnFile)
{
    DecidedSupportFolder folder;
    Diagnostics::init(DiagnosticsRole::customerDisplay);
    Diagnostics::note("shown");
    EXPECT_EQ(log(folder, "tillora-display-diagnostics.log"),
              "--- 2026-03-05T14:07:09.123 v1.0.0+14 customerDisplay note\nshown\n");
    // A second init switches the role, and with it the file.
    Diagnostics::init(DiagnosticsRole::edge);
    Diagnostics::record(QStringLiteral("port in use"), std::nullopt, "edge-start");
    EXPECT_TRUE(log(folder, "tillora-edge-diagnostics.log").startsWith("--- 2026-03-05T14:07:09.123 v1.0.0+14 edge edge-start\n"));
    EXPECT_FALSE(folder.contents("tillora-diagnostics.log"));
}

TEST_F(DiagnosticsTest, NothingIsWrittenBeforeInitOrAfterAFailedInit)
{
    tillora::test::TempSupportFolder folder;
    // Two candidate folders each hold a tenant file, with different content, so neither is chosen.
    // init then leaves the path unset, and later notes go nowhere instead of into one of the two.
    folder.put("com.corvath/Tillora/tillora_tenant", "a");
    folder.put("Corvath/Tillora/tillora_tenant", "b");
    Diagnostics::note("before init");
    ASSERT_TRUE(folder.initialize());
    Diagnostics::init();
    EXPECT_EQ(Diagnostics::logPath(), std::nullopt);
    Diagnostics::note("blocked");
    EXPECT_FALSE(QFile::exists(folder.primary() + "/tillora-diagnostics.log"));
    EXPECT_FALSE(QFile::exists(folder.alternative() + "/tillora-diagnostics.log"));
}

TEST_F(DiagnosticsTest, UnwritableLogNeverThrows)
{
    DecidedSupportFolder folder;
    Diagnostics::init();
    QDir().mkpath(folder.filePath("tillora-diagnostics.log"));  // a folder where the log goes
    EXPECT_NO_THROW(Diagnostics::note("lost"));
    EXPECT_NO_THROW(Diagnostics::record(std::exception_ptr(), std::nullopt, "x"));
}

namespace {
QCoro::Task<> failingImport()
{
    co_await sleepFor(std::chrono::seconds(1));
    throw std::runtime_error("printer offline");
}
}  // namespace

TEST_F(DiagnosticsTest, DetachedTaskFailuresLandInTheLog)
{
    DecidedSupportFolder folder;
    Diagnostics::init();
    runDetached(failingImport(), QStringLiteral("printer-import"));
    // The task sleeps on the manual clock, so this step is what lets it fail, and the entry
    // carries the time after it, 14:07:10.123. The test sets no handler: init is enough for a
    // detached failure to reach the log under the task's name.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(log(folder), "--- 2026-03-05T14:07:10.123 v1.0.0+14 pos printer-import\nprinter offline\n");
}
