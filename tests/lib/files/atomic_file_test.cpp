/*
 * Writes small files into temporary folders through writeFileAtomically, then reads back their
 * contents, the folder's listing and their permissions. A name table for isSafeFileName stands
 * beside these tests and touches no disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/atomic_file.h"

using namespace tillora;

TEST(AtomicFileTest, ReplacesWholeFileAndLeavesNoTemporaryBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tillora_branch"));
    ASSERT_TRUE(writeFileAtomically(path, "12"));
    // The second text is shorter on purpose: overwriting in place without cutting the file would
    // leave "72".
    ASSERT_TRUE(writeFileAtomically(path, "7"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("7"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tillora_branch")});
}

TEST(AtomicFileTest, FailsIntoAMissingFolderWithoutCreatingIt)
{
    QTemporaryDir dir;
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/file")), "x"));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
}

TEST(AtomicFileTest, SafeFileNames)
{
    // Both slash kinds, the colon, the question mark and the newline are refused inside a name, as
    // are the empty name and the two dot names that stand for folders.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"tillora_acme.sqlite", true}, {"initdl_acme_12.flag", true}, {"", false},  {".", false},
        {"..", false},                 {"a/b", false},                {"a\\b", false}, {"a:b", false},
        {"a\nb", false},               {"a?b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeFileName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST(AtomicFileTest, OwnerOnlyFilesAreNarrowedEvenOverAWiderOne)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.pem"));
    const QString wider = dir.filePath(QStringLiteral("wider.pem"));
    ASSERT_TRUE(writeFileAtomically(wider, "old"));
    // Opens the existing file to group and others, so the owner-only write below has something to
    // narrow.
    ASSERT_TRUE(QFile::setPermissions(wider, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The first path does not exist yet and the second does, which covers both creating and
    // replacing.
    for (const QString& path : {fresh, wider}) {
        ASSERT_TRUE(writeFileAtomically(path, "secret", FileAccess::ownerOnly)) << path.toStdString();
        // The user flags mirror the owner's for the file's own user.
        EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly)
            << path.toStdString();
    }
    // No access is given here, so the permissions come from the file already in place.
    ASSERT_TRUE(writeFileAtomically(fresh, "plain"));
    EXPECT_EQ(QFile::permissions(fresh) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly)
        << "a later usual write keeps the file's own permissions";
}
