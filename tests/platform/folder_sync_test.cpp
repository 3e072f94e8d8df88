#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "folder_sync.h"

using tillora::platform::syncFolder;

TEST(FolderSyncTest, SyncsAFolderAndRefusesWhatIsNone)
{
    QTemporaryDir dir;
    EXPECT_TRUE(syncFolder(dir.path()));
    EXPECT_FALSE(syncFolder(dir.filePath(QStringLiteral("missing"))));
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(syncFolder(file.fileName())) << "a file is not a folder";
}
