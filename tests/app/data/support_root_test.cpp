/*
 * Checks how the data folder is picked from two candidates under the roaming folder,
 * com.corvath/Tillora (primary) and Corvath/Tillora (alternative). The rows of the disk test build
 * a real temporary tree, let the decision be made and compare outcome, paths and the tree
 * afterwards; other errors come from a scripted file system. The decision is kept for the process
 * and must come before a folder lookup, so a test that needs a new one resets it or starts with a
 * new temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "data/support_folder.h"
#include "data/support_root.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::TempSupportFolder;

namespace {

// Lists files and folders relative to `root`, sorted because the iterator promises no order and
// two lists are compared. System is needed for dangling links, which Qt leaves out otherwise.
// Links are listed but not entered, since FollowSymlinks is not given.
QStringList filesBelow(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The parent folders are made first, as create_symlink throws when they are missing. The target is
// not checked, which allows a link to nothing.
void link(const TempSupportFolder& folder, const QString& target, const QString& relative)
{
    const QString path = folder.roaming() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::filesystem::create_symlink(target.toStdString(), path.toStdString());
}

enum class Chosen { primary, alternative, none };

struct DiskCase {
    const char* name;
    std::function<void(TempSupportFolder&)> arrange;
    SupportRootOutcome outcome;
    Chosen chosen;
    Chosen failed = Chosen::none;
};

}  // namespace

TEST(SupportRootTest, DecidesEveryRowOnARealDiskAndNeverTouchesSavedData)
{
    // Data means a file or link other than a transient name at the top of a folder. No data gives
    // fresh and the primary, data in the primary alone gives legacy, in the alternative alone
    // candidate, and in both conflict with no path. A candidate that is not a folder blocks as
    // well and is named in `failed`.
    const DiskCase cases[] = {
        {"neither folder exists", [](auto&) {}, SupportRootOutcome::fresh, Chosen::primary},
        {"primary holds only logs and an empty folder",
         [](auto& f) {
             f.put("com.corvath/Tillora/tillora-diagnostics.log", "x");
             f.put("com.corvath/Tillora/tillora-diagnostics.log.1", "x");
             // Nested folders without a file in them do not count as data.
             QDir().mkpath(f.primary() + "/empty/deeper");
         },
         SupportRootOutcome::fresh, Chosen::primary},
        {"every transient name at the top of both folders",
         [](auto& f) {
             for (const auto& name : SupportRootNames::transientTopLevelFiles()) {
                 f.put("com.corvath/Tillora/" + name);
                 f.put("Corvath/Tillora/" + name);
             }
         },
         SupportRootOutcome::fresh, Chosen::primary},
        {"a log name followed by .2 is data",
         [](auto& f) { f.put("com.corvath/Tillora/tillora-diagnostics.log.2"); }, SupportRootOutcome::legacy,
         Chosen::primary},
        {"transient names are compared case-sensitively",
         [](auto& f) { f.put("com.corvath/Tillora/Tillora-diagnostics.log"); }, SupportRootOutcome::legacy,
         Chosen::primary},
        {"an empty file in a sub-folder is data",
         [](auto& f) { f.put("com.corvath/Tillora/tillora_photos/a.jpg"); }, SupportRootOutcome::legacy,
         Chosen::primary},
        {"a transient name below the top level is data",
         [](auto& f) { f.put("com.corvath/Tillora/edge/tillora-diagnostics.log"); }, SupportRootOutcome::legacy,
         Chosen::primary},
        {"only the alternative holds a restaurant code",
         [](auto& f) { f.put("Corvath/Tillora/tillora_tenant", "acme"); }, SupportRootOutcome::candidate,
         Chosen::alternative},
        {"primary holds data and the alternative only a display request",
         [](auto& f) {
             // The display request is a transient name, so the alternative counts as empty;
             // otherwise this row would be a conflict.
             f.put("com.corvath/Tillora/tillora.sqlite");
             f.put("Corvath/Tillora/customer_display_request");
         },
         SupportRootOutcome::legacy, Chosen::primary},
        {"both folders hold data",
         [](auto& f) {
             f.put("com.corvath/Tillora/tillora_tenant", "acme");
             f.put("Corvath/Tillora/tillora_tenant", "other");
         },
         SupportRootOutcome::conflict, Chosen::none},
        {"a dangling link at the top is data",
         [](auto& f) { link(f, "/nonexistent/target", "Corvath/Tillora/old"); }, SupportRootOutcome::candidate,
         Chosen::alternative},
        {"a link to a folder deep down is data and is not followed",
         [](auto& f) {
             // The target is an empty folder outside both candidates. Followed, the link would
             // look like one more empty folder and the outcome would be fresh; counted as an entry
             // it is data, hence legacy.
             QDir().mkpath(f.roaming() + "/elsewhere");
             link(f, f.roaming() + "/elsewhere", "com.corvath/Tillora/a/b/link");
         },
         SupportRootOutcome::legacy, Chosen::primary},
        {"a plain file in place of the primary folder",
         [](auto& f) { f.put("com.corvath/Tillora", "not a folder"); }, SupportRootOutcome::inspectionFailed,
         Chosen::none, Chosen::primary},
        {"a plain file in place of the alternative folder",
         [](auto& f) { f.put("Corvath/Tillora", "not a folder"); }, SupportRootOutcome::inspectionFailed,
         Chosen::none, Chosen::alternative},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempSupportFolder folder;
        c.arrange(folder);
        const QStringList before = filesBelow(folder.roaming());

        const auto blocked = folder.initialize();
        DiskSupportRootFileSystem disk;
        // The lookup finds nothing on purpose: initialize() has already decided, and resolve()
        // returns that stored decision. Deciding again here would report an unresolved roaming
        // folder.
        const auto decision = SupportRoot::resolve(disk, [] { return std::optional<QString>(); });

        EXPECT_EQ(decision.outcome, c.outcome) << decision.toString().toStdString();
        EXPECT_EQ(decision.primary, folder.primary());
        EXPECT_EQ(decision.alternative, folder.alternative());
        const auto pathOf = [&](Chosen chosen) -> std::optional<QString> {
            if (chosen == Chosen::primary)
                return folder.primary();
            if (chosen == Chosen::alternative)
                return folder.alternative();
            return std::nullopt;
        };
        EXPECT_EQ(decision.path, pathOf(c.chosen));
        EXPECT_EQ(decision.failed, pathOf(c.failed));
        // Only a failed inspection carries a detail; a conflict has neither path nor detail.
        // initialize() returns a decision exactly when there is no folder to use.
        EXPECT_EQ(decision.detail.has_value(), c.outcome == SupportRootOutcome::inspectionFailed);
        EXPECT_EQ(blocked.has_value(), !decision.path.has_value());

        // Nothing moved, copied or deleted; at most the primary folder made.
        QStringList after = filesBelow(folder.roaming());
        // Making the primary folder is allowed, so its two entries are taken out of both lists,
        // whether or not they were there before. removeAll compares whole entries, so the files
        // inside still count, and so would a newly made alternative folder.
        after.removeAll(QStringLiteral("com.corvath"));
        after.removeAll(QStringLiteral("com.corvath/Tillora"));
        QStringList expected = before;
        expected.removeAll(QStringLiteral("com.corvath"));
        expected.removeAll(QStringLiteral("com.corvath/Tillora"));
        EXPECT_EQ(after, expected);
        if (c.chosen != Chosen::none) {
            EXPECT_TRUE(QFileInfo(*decision.path).isDir());
            EXPECT_EQ(supportFolder(), *decision.path);
        }
    }
}

TEST(SupportRootTest, BlockedFolderFailsEveryLookup)
{
    TempSupportFolder folder;
    EXPECT_THROW(supportFolder(), std::logic_error) << "no folder before the decision";

    folder.put("com.corvath/Tillora/tillora_tenant", "acme");
    folder.put("Corvath/Tillora/tillora.sqlite");
    const auto blocked = folder.initialize();
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->outcome, SupportRootOutcome::conflict);
    // Only the blocked exception is caught here; another type would leave the test body and fail
    // it.
    try {
        supportFilePath(QStringLiteral("tillora_tenant"));
        FAIL() << "a blocked folder must not be handed out";
    } catch (const SupportRootBlockedException& e) {
        EXPECT_EQ(e.decision(), *blocked);
        EXPECT_EQ(e.toString(), QStringLiteral("SupportRootBlockedException(conflict)"));
    }
}

TEST(SupportRootTest, FileNamesFromDataCannotLeaveTheFolder)
{
    TempSupportFolder folder;
    // Lookups need a decided folder. Nothing is stored yet, so it is the primary.
    ASSERT_FALSE(folder.initialize());
    EXPECT_EQ(supportFilePath(QStringLiteral("tillora_branch")), folder.primary() + "/tillora_branch");
    // The name must be a single component, so separators and the parent entry are refused, and so
    // is the empty name, which would give the folder itself.
    for (const char* bad : {"../tillora_tenant", "a/b", "..", ""})
        EXPECT_THROW(supportFilePath(QString::fromUtf8(bad)), std::invalid_argument) << bad;
}

TEST(SupportRootTest, FolderThatCannotBeCreatedBlocksWithTheReason)
{
    TempSupportFolder folder;
    // The primary does not exist here, so the inspection gets through and the creation fails. The
    // decision is still reported as inspectionFailed, with the primary named.
    folder.put("com.corvath", "a file where the parent folder should be");
    const auto blocked = folder.initialize();
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->outcome, SupportRootOutcome::inspectionFailed);
    EXPECT_EQ(blocked->failed, folder.primary());
    ASSERT_TRUE(blocked->detail);
    // Just the start is compared, because the error number and text after it depend on the
    // platform.
    EXPECT_TRUE(blocked->detail->startsWith(
        "the folder could not be created: FileSystemException: Creation failed, path = " + folder.primary() +
        " (OS error "))
        << blocked->detail->toStdString();
}

namespace {

// A disk that fails in ways a test can't arrange on a real one.
class FailingFileSystem : public SupportRootFileSystem {
public:
    // Has to be set before list() is called, as an empty std::function throws. A nullopt result
    // stands for a folder that does not exist.
    std::function<std::optional<std::vector<SupportEntry>>(const QString&)> onList;
    int lists = 0;
    std::optional<std::vector<SupportEntry>> list(const QString& path) override
    {
        ++lists;
        return onList(path);
    }
    void createDirectory(const QString&) override {}
};

}  // namespace

TEST(SupportRootTest, UnreadableFolderAndUnexpectedErrorsBlock)
{
    FailingFileSystem fs;
    // The primary reads as absent, which is no failure, and the alternative throws, so `failed`
    // names the alternative. The newline at the end of the system's message does not reach the
    // detail.
    fs.onList = [](const QString& path) -> std::optional<std::vector<SupportEntry>> {
        if (path.contains("com.corvath"))
            return std::nullopt;
        throw FileSystemException("Directory listing failed", path, FileSystemException::OsError{13, "Permission denied\n"});
    };
    const auto denied = SupportRoot::decide(fs, "/roaming");
    EXPECT_EQ(denied.outcome, SupportRootOutcome::inspectionFailed);
    EXPECT_EQ(denied.failed, QStringLiteral("/roaming/Corvath/Tillora"));
    EXPECT_EQ(denied.detail, QStringLiteral("FileSystemException: Directory listing failed, path = "
                                            "/roaming/Corvath/Tillora (OS error 13: Permission denied)"));
    EXPECT_EQ(denied.toString(),
              "SupportRootDecision(SupportRootOutcome.inspectionFailed, path: null, failed: /roaming/Corvath/Tillora, " +
                  *denied.detail + ")");

    // Neither the std:: prefix nor the message "x" appears in the detail.
    fs.onList = [](const QString&) -> std::optional<std::vector<SupportEntry>> { throw std::out_of_range("x"); };
    EXPECT_EQ(SupportRoot::decide(fs, "/roaming").detail, QStringLiteral("out_of_range")) << "type name alone";
}

TEST(SupportRootTest, RoamingAppDataNotFound)
{
    struct Case {
        const char* name;
        RoamingAppDataLookup lookup;
        const char* detail;
    } cases[] = {
        {"lookup throws", []() -> std::optional<QString> { throw std::runtime_error("E_FAIL"); },
         "the Roaming AppData folder could not be resolved: runtime_error"},
        {"no folder", [] { return std::optional<QString>(); }, "the Roaming AppData folder could not be resolved"},
        {"empty path", [] { return std::optional<QString>(QString()); },
         "the Roaming AppData folder could not be resolved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the second row would get the first row's stored decision, whose
        // detail ends in ": runtime_error".
        SupportRoot::resetForTesting();
        FailingFileSystem fs;
        const auto decision = SupportRoot::resolve(fs, c.lookup);
        EXPECT_EQ(decision, SupportRoot::failed({}, {}, "(Roaming AppData)", c.detail));
        EXPECT_EQ(fs.lists, 0);
    }
    SupportRoot::resetForTesting();
}

TEST(SupportRootTest, DecidesOncePerProcess)
{
    TempSupportFolder folder;
    DiskSupportRootFileSystem disk;
    const auto first = SupportRoot::resolve(disk, [&] { return std::optional<QString>(folder.roaming()); });
    ASSERT_EQ(first.outcome, SupportRootOutcome::fresh);

    // Data appearing later, or another lookup, does not change this process's folder.
    folder.put("Corvath/Tillora/tillora_tenant", "acme");
    FailingFileSystem other;
    // The alternative now holds data, so deciding again would not give fresh. The stored decision
    // comes back without `other` being listed or the new root being used.
    const auto second = SupportRoot::resolve(other, [] { return std::optional<QString>("/elsewhere"); });
    EXPECT_EQ(second, first);
    EXPECT_EQ(other.lists, 0);
}

TEST(SupportRootTest, TransientNamesAreTheLogsAndTheDisplayRequest)
{
    // A file with one of these names at the top of a folder is not seen as data, so adding a name
    // here changes which folder can be chosen. The set is compared as a whole, in any order.
    const QSet<QString> expected{"tillora-diagnostics.log",         "tillora-diagnostics.log.1",
                                 "tillora-display-diagnostics.log", "tillora-display-diagnostics.log.1",
                                 "tillora-edge-diagnostics.log",    "tillora-edge-diagnostics.log.1",
                                 "customer_display_request"};
    EXPECT_EQ(SupportRootNames::transientTopLevelFiles(), expected);
}
