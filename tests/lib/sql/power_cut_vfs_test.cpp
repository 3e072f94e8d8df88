/*
 * Runs SQLite's file calls through a VFS whose power can be cut, then reads what the real file
 * kept. One test goes through SqliteConnection and varies the synchronous setting; the other calls
 * xWrite and xSync itself, so that single sectors can be checked. Both keep the same order: make
 * the PowerCut, register the VFS on it, open and write, cut, close, restore, and read back through
 * the ordinary file system.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "sql/sql_error.h"
#include "sql/sqlite_connection.h"
#include "support/power_cut_vfs.h"

using namespace tillora;
using tillora::test::CutMode;
using tillora::test::PowerCut;
using tillora::test::PowerCutVfs;

namespace {

// Opens without a VFS name, so it reads the real file. Call it after restore(), when the old
// connection is closed; opening then recovers whatever the cut left of the WAL.
qint64 rowsIn(const QString& path)
{
    sql::SqliteConnection reader;
    reader.open(path);
    return std::get<qint64>(reader.run(QStringLiteral("SELECT COUNT(*) FROM sales")).rows.at(0).at(0));
}

// A raw file of the VFS, for what SQLite's own use would not show byte by byte.
class RawFile {
public:
    // The VFS must already be registered under vfsName. SQLite leaves it to the caller to provide
    // szOsFile bytes for the file object; counting that many max_align_t elements gives more than
    // enough room, suitably aligned.
    RawFile(const char* vfsName, const QString& path)
        : vfs_(sqlite3_vfs_find(vfsName)), memory_(static_cast<std::size_t>(vfs_->szOsFile)), path_(path.toUtf8())
    {
        file_ = reinterpret_cast<sqlite3_file*>(memory_.data());
        const int flags = SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_CREATE | SQLITE_OPEN_READWRITE;
        EXPECT_EQ(vfs_->xOpen(vfs_, path_.constData(), file_, flags, nullptr), SQLITE_OK);
    }
    ~RawFile() { close(); }
    int write(char fill, int size, qint64 offset)
    {
        const QByteArray bytes(size, fill);
        return file_->pMethods->xWrite(file_, bytes.constData(), size, offset);
    }
    int sync() { return file_->pMethods->xSync(file_, SQLITE_SYNC_NORMAL); }
    void close()
    {
        // pMethods stays null when xOpen failed, and such a file must not be closed. Clearing
        // file_ lets the destructor run after an explicit close().
        if (file_ && file_->pMethods)
            file_->pMethods->xClose(file_);
        file_ = nullptr;
    }

private:
    // Must stay declared before memory_, whose initialiser reads szOsFile through it.
    sqlite3_vfs* vfs_;
    std::vector<std::max_align_t> memory_;
    QByteArray path_;
    sqlite3_file* file_ = nullptr;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker matches no expected content, so a file that cannot be opened fails the
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

// A commit that returned is on the disk only if SQLite synced it: the cut
// shows the difference the synchronous setting makes.
TEST(PowerCutVfsTest, KeepsACommittedRowOnlyWhenTheCommitWaitedForTheDisk)
{
    struct Case {
        const char* synchronous;
        CutMode mode;
        qint64 rowsAfterCut;
    };
    // In WAL mode FULL syncs the log at every commit, so row 2 survives. NORMAL leaves that sync
    // to the checkpoint and OFF skips it, so row 1 alone remains.
    const Case cases[] = {
        {"FULL", CutMode::dropUnsynced, 2},
        {"FULL", CutMode::keepSomeTorn, 2},
        {"NORMAL", CutMode::dropUnsynced, 1},
        {"OFF", CutMode::dropUnsynced, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.synchronous << " " << test::cutModeName(c.mode));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sales.sqlite"));
        {
            sql::SqliteConnection setUp;  // through the real disk: all of it durable
            setUp.open(path);
            // WAL mode is stored in the database file, so the next connection gets it too;
            // synchronous belongs to one connection and is set again there.
            setUp.runScript(QStringLiteral("PRAGMA journal_mode = WAL; CREATE TABLE sales (x); INSERT INTO sales VALUES (1);"));
        }
        PowerCut power(c.mode, 1);
        PowerCutVfs vfs(power);
        sql::SqliteConnection connection;
        connection.open(path, vfs.name());
        connection.runScript(QStringLiteral("PRAGMA synchronous = %1;").arg(QLatin1String(c.synchronous)));
        connection.run(QStringLiteral("INSERT INTO sales VALUES (2)"));
        power.cutNow();
        try {
            connection.run(QStringLiteral("INSERT INTO sales VALUES (3)"));
            ADD_FAILURE() << "a write after the cut succeeded";
        } catch (const sql::SqlError& e) {
            EXPECT_EQ(e.code(), SQLITE_IOERR) << e.what();
        }
        // Close while the power is still off: closing the last connection checkpoints the WAL,
        // which with a working disk could save the row that should be lost.
        connection.close();
        power.restore();
        EXPECT_EQ(rowsIn(path), c.rowsAfterCut);
    }
}

TEST(PowerCutVfsTest, LosesUnsyncedWritesWholeOrTornAtSectorsEvenAfterTheFileClosed)
{
    for (CutMode mode : {CutMode::dropUnsynced, CutMode::keepSomeTorn}) {
        SCOPED_TRACE(test::cutModeName(mode));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("raw"));
        PowerCut power(mode, 7);
        PowerCutVfs vfs(power, "powercut_raw");
        {
            RawFile file("powercut_raw", path);
            ASSERT_EQ(file.write('a', 4096, 0), SQLITE_OK);
            ASSERT_EQ(file.sync(), SQLITE_OK);
            ASSERT_EQ(file.write('b', 4096, 0), SQLITE_OK);  // over synced bytes
            ASSERT_EQ(file.write('c', 2048, 4096), SQLITE_OK);  // past the synced end
        }
        // Three writes and one sync; opening and closing do not count.
        EXPECT_EQ(power.operations(), 4u);
        {
            RawFile again("powercut_raw", path);  // the closed file's writes are still unsynced
            power.cutNow();
            EXPECT_EQ(again.write('d', 1, 0), SQLITE_IOERR_WRITE) << "the disk is unplugged";
        }
        power.restore();

        const QByteArray kept = contents(path);
        if (mode == CutMode::dropUnsynced) {
            // The synced length comes back as well as the synced bytes: the 2048 bytes of 'c' are
            // gone.
            EXPECT_EQ(kept, QByteArray(4096, 'a'));
            continue;
        }
        ASSERT_GE(kept.size(), 4096);
        int old = 0, torn = 0;
        for (qsizetype sector = 0; sector < kept.size(); sector += 512) {
            const QByteArray piece = kept.mid(sector, 512);
            const char expectedNew = sector < 4096 ? 'b' : 'c';
            // Past the synced end there was nothing before, so a lost sector reads as zeros when a
            // later one was kept. With 4096 lost and 4608 kept, the first is a hole.
            const char expectedOld = sector < 4096 ? 'a' : '\0';
            EXPECT_TRUE(piece == QByteArray(piece.size(), expectedNew) || piece == QByteArray(piece.size(), expectedOld))
                << "sector at " << sector << " is neither old nor new";
            (piece.at(0) == expectedNew ? torn : old)++;
        }
        EXPECT_GT(old, 0) << "seed 7 keeps some sectors";
        EXPECT_GT(torn, 0) << "and loses others";
    }
}
