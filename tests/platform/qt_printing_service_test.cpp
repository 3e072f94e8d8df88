#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "printing/qt_printing_service.h"
#include "support/run_task.h"

using namespace tillora::platform;

namespace {

// Two pages of their own sizes, each a black bar across its top half.
QByteArray twoPagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(227, 300), QPageSize::Point, {}, QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.fillRect(QRectF(0, 0, 227, 150), Qt::black);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(162, 100), QPageSize::Point, {}, QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    writer.newPage();
    painter.fillRect(QRectF(0, 0, 162, 50), Qt::black);
    painter.end();
    return buffer.data();
}

QPdfDocument* open(const QString& path, QObject* owner)
{
    auto* document = new QPdfDocument(owner);
    document->load(path);
    return document;
}

TEST(QtPrintingServiceTest, AJobIsPaintedPageByPageAtTheDocumentsOwnSizes)
{
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("job.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);
    // The printer starts on its own paper; the job must not keep it.
    printer.setPageSize(QPageSize(QPageSize::A4));

    QtPrintingService service;
    EXPECT_TRUE(tillora::test::runTask(service.paintJob(twoPagePdf(), printer)));

    QObject owner;
    QPdfDocument* printed = open(out, &owner);
    ASSERT_EQ(printed->status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(printed->pageCount(), 2);
    EXPECT_NEAR(printed->pagePointSize(0).width(), 227, 1);
    EXPECT_NEAR(printed->pagePointSize(0).height(), 300, 1);
    EXPECT_NEAR(printed->pagePointSize(1).width(), 162, 1);
    EXPECT_NEAR(printed->pagePointSize(1).height(), 100, 1);
    const QImage first = printed->render(0, QSize(227, 300));
    EXPECT_LT(qGray(first.pixel(100, 40)), 60) << "the bar";
    EXPECT_GT(qGray(first.pixel(100, 250)) + (255 - qAlpha(first.pixel(100, 250))), 200) << "below it";
}

TEST(QtPrintingServiceTest, RefusesAJobForAPrinterThatIsNotInstalled)
{
    QtPrintingService service;
    for (const auto& installed : service.printers())
        EXPECT_FALSE(installed.id.isEmpty());
    EXPECT_THROW(tillora::test::runTask(service.printDirect(twoPagePdf(), QStringLiteral("no such printer"),
                                                            QStringLiteral("Tillora Desk"))),
                 PrintJobRefused);
    QPrinter printer;
    EXPECT_THROW(tillora::test::runTask(service.paintJob(QByteArray("not a PDF"), printer)), PdfRasterError);
}

TEST(QtPrintingServiceTest, ACancelledDialogPrintsNothing)
{
    QtPrintingService service;
    auto shown = service.printWithDialog(twoPagePdf(), QStringLiteral("Document"));
    ASSERT_TRUE(tillora::test::waitUntil([&] { return service.openDialog() != nullptr; }));
    auto* dialog = qobject_cast<QDialog*>(service.openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    EXPECT_FALSE(tillora::test::runTask(std::move(shown)));
    EXPECT_EQ(service.openDialog(), nullptr);
}

TEST(QtPrintingServiceTest, ThePreviewShowsTheDocument)
{
    QtPrintingService service;
    QWidget parent;
    auto* preview = qobject_cast<QPdfView*>(service.createPreview(twoPagePdf(), &parent));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->parent(), &parent);
    ASSERT_TRUE(tillora::test::waitUntil([&] { return preview->document()->status() == QPdfDocument::Status::Ready; }));
    EXPECT_EQ(preview->document()->pageCount(), 2);
}

}  // namespace
