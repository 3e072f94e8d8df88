/*
 * Checks the provider that hands out the file dialog service, first as it stands and then
 * overridden with a scripted service. Without an override both the open and the save form answer
 * that dialogs are not available. With one, the test queues answers beforehand, runs the dialogs
 * through the container, and then reads back from the script what was asked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/file_dialogs_provider.h"
#include "support/run_task.h"
#include "support/scripted_file_dialogs.h"

using namespace tillora;
using platform::FileDialogAnswer;
using platform::FileTypeFilter;
using test::runTask;
using test::ScriptedFileDialogs;

namespace {

const FileTypeFilter kImages{QStringLiteral("images"), QStringLiteral("image/*"),
                             {QStringLiteral("jpg"), QStringLiteral("png")}};

TEST(FileDialogsProviderTest, WithoutTheRunnersServiceEveryDialogIsNotAvailable)
{
    state::Container container;
    const auto dialogs = container.read(fileDialogsProvider);
    EXPECT_EQ(runTask(dialogs->openFile(kImages)), FileDialogAnswer::notAvailable());
    EXPECT_EQ(runTask(dialogs->saveFile(QStringLiteral("backup.zip"))), FileDialogAnswer::notAvailable());
}

TEST(FileDialogsProviderTest, AnOverriddenServiceAnswersEachFormInTurnAndKeepsWhatItWasAsked)
{
    // The test keeps its own pointer to the object the container hands out, so it can queue
    // answers and read the recorded calls.
    auto scripted = std::make_shared<ScriptedFileDialogs>();
    state::Container container({fileDialogsProvider.overrideWithValue(
        std::shared_ptr<platform::FileDialogService>(scripted))});
    const auto dialogs = container.read(fileDialogsProvider);

    // Answers are queued in order, whichever form asks: the open call takes the path, the first
    // save is cancelled, and the second save finds no dialog.
    scripted->choose(QStringLiteral("/photos/burger.png"));
    scripted->cancel();
    scripted->beUnavailable();
    const auto chosen = runTask(dialogs->openFile(kImages));
    EXPECT_TRUE(chosen.isChosen());
    EXPECT_EQ(chosen.path, QStringLiteral("/photos/burger.png"));
    EXPECT_EQ(runTask(dialogs->saveFile(QStringLiteral("tillora-backup.zip"))), FileDialogAnswer::cancelled());
    EXPECT_EQ(runTask(dialogs->saveFile(QStringLiteral("again.zip"))), FileDialogAnswer::notAvailable());

    // Stops on a wrong count, since the lines below index into the list.
    ASSERT_EQ(scripted->calls().size(), 3u);
    EXPECT_EQ(scripted->calls()[0].kind, ScriptedFileDialogs::Call::Kind::open);
    EXPECT_EQ(scripted->calls()[0].filter.label, QStringLiteral("images"));
    EXPECT_EQ(scripted->calls()[0].filter.extensions, kImages.extensions);
    EXPECT_EQ(scripted->calls()[1].kind, ScriptedFileDialogs::Call::Kind::save);
    EXPECT_EQ(scripted->calls()[1].suggestedName, QStringLiteral("tillora-backup.zip"));

    // Nothing more scripted: the call fails instead of hanging.
    EXPECT_THROW(runTask(dialogs->openFile(kImages)), std::logic_error);
}

}  // namespace
