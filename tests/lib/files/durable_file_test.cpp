#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files/durable_file.h"

using namespace tillora;

namespace {

QStringList synced;
QString watched;
QByteArray seenAtSync;
bool refuses = false;

bool recordSync(const QString& folder)
{
    synced.append(folder);
    QFile file(watched);
    // The marker keeps a file that is not there yet apart from one that is there but empty.
    seenAtSync = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    return !refuses;
}

}  // namespace

TEST(DurableFileTest, TheFolderIsSyncedOnceTheNewFileIsInPlace)
{
    QTemporaryDir dir;
    // Must be set before the write, since recordSync reads this path while the write is still
    // running.
    watched = dir.filePath(QStringLiteral("order.json"));
    for (const bool refusing : {false, true}) {
        synced.clear();
        refuses = refusing;
        const QByteArray contents = refusing ? "second" : "first";
        // A folder sync the system refuses still leaves the file written.
        ASSERT_TRUE(writeFileDurably(watched, contents, &recordSync));
        EXPECT_EQ(synced, QStringList{QDir(dir.path()).absolutePath()});
        // In the second round the old file holds "first", so seeing "second" proves the
        // replacement came before the sync.
        EXPECT_EQ(seenAtSync, contents);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("order.json")});
}

TEST(DurableFileTest, AWriteThatFailsLeavesWhatWasThereAndSyncsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file would go
    synced.clear();
    EXPECT_FALSE(writeFileDurably(path, "x", &recordSync));
    EXPECT_TRUE(synced.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_FALSE(writeFileDurably(dir.filePath(QStringLiteral("missing/file")), "x", &recordSync));
    EXPECT_TRUE(synced.isEmpty());
}
