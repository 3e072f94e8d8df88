#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "dialogs/qt_file_dialog_service.h"
#include "support/run_task.h"

using namespace tillora;
using platform::FileDialogAnswer;
using platform::FileTypeFilter;
using platform::QtFileDialogService;
using test::runTask;

namespace {

const FileTypeFilter kImages{QStringLiteral("images"),
                             QStringLiteral("image/*"),
                             {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                              QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("heic")}};

TEST(QtFileDialogServiceTest, TheOpenDialogOffersOnlyTheFilterAndAnswersTheChosenFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = QDir(folder.path()).filePath(QStringLiteral("burger.png"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QtFileDialogService service;
    auto answer = service.openFile(kImages);
    QFileDialog* dialog = service.openDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog is shown while the call waits";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList{QStringLiteral("images (*.jpg *.jpeg *.png *.webp *.gif *.heic)")});

    dialog->setDirectory(folder.path());
    dialog->selectFile(photo);
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    EXPECT_EQ(runTask(std::move(answer)), FileDialogAnswer::chosen(photo));
    EXPECT_EQ(service.openDialog(), nullptr);
}

TEST(QtFileDialogServiceTest, TheSaveDialogProposesTheSuggestedNameAndCancellingAnswersNothing)
{
    QtFileDialogService service;
    auto answer = service.saveFile(QStringLiteral("tillora-demo-2026-12-27.zip"));
    QFileDialog* dialog = service.openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().front()).fileName(), QStringLiteral("tillora-demo-2026-12-27.zip"));

    dialog->reject();
    EXPECT_EQ(runTask(std::move(answer)), FileDialogAnswer::cancelled());
}

TEST(QtFileDialogServiceTest, ADialogDestroyedUnansweredCountsAsCancelled)
{
    QtFileDialogService service;
    auto answer = service.openFile(kImages);
    ASSERT_NE(service.openDialog(), nullptr);
    delete service.openDialog();
    EXPECT_EQ(runTask(std::move(answer)), FileDialogAnswer::cancelled());
}

TEST(QtFileDialogServiceTest, AFilterWithoutExtensionsOffersEveryFile)
{
    EXPECT_EQ(QtFileDialogService::nameFilter({QStringLiteral("all"), {}, {}}), QStringLiteral("all (*)"));
}

}  // namespace
