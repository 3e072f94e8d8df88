/*
 * Writes a widget's or an image's picture to a PNG, then loads the file again so that the size and
 * flat-colour checks judge what reached the disk, not what was in memory. Both entry points share
 * the folder lookup and the writer. They report problems as non-fatal test failures and still
 * return the path, so a returned path does not prove that a usable file is there.
 */
#include "support/screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace tillora::test {

namespace {

// Needs a non-null image, as pixel (0, 0) is the reference; both callers return early on a null
// one. A 1x1 image counts as one colour.
bool isOneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// Written whole or not at all: two test processes that take the same
// picture (a test run by hand beside the suite) never read half of one.
bool savePng(const QImage& image, const QString& path)
{
    // commit() moves the finished temporary file over the path. If open or save fails it is
    // skipped, and an older picture stays.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

}  // namespace

static QString screenshotFolder()
{
    // The environment variable, read at run time, wins over the folder compiled in. A folder that
    // can't be made shows up as a failed write in the caller.
    const QString folder = qEnvironmentVariable("TILLORA_SCREENSHOT_DIR", QStringLiteral(TILLORA_SCREENSHOT_DIR));
    QDir().mkpath(folder);
    return folder;
}

QString saveImage(const QImage& image, const QString& name)
{
    const QString path = screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!savePng(image, path)) {
        ADD_FAILURE() << "picture " << name.toStdString() << " could not be written to " << path.toStdString();
        return path;
    }
    const QImage saved(path);
    EXPECT_FALSE(saved.isNull()) << "picture " << name.toStdString() << " can't be read back";
    if (saved.isNull())
        return path;
    EXPECT_EQ(saved.size(), image.size()) << "picture " << name.toStdString();
    EXPECT_FALSE(isOneColour(saved)) << "picture " << name.toStdString() << " is one flat colour: nothing drawn";
    return path;
}

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = screenshotFolder();
    if (!widget->isVisible())
        widget->show();
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QPixmap picture = widget->grab();
    // The widget's size is in logical pixels, the picture's in device pixels: 400x300 at a ratio
    // of 2 must read back as 800x600.
    const QSize expected = widget->size() * picture.devicePixelRatio();
    if (!savePng(picture.toImage(), path)) {
        ADD_FAILURE() << "screenshot " << name.toStdString() << " could not be written to " << path.toStdString();
        return path;
    }
    const QImage saved(path);
    if (saved.isNull()) {
        ADD_FAILURE() << "screenshot " << name.toStdString() << " can't be read back from " << path.toStdString();
        return path;
    }
    EXPECT_TRUE(saved.size() == expected) << "screenshot " << name.toStdString() << " is " << saved.width() << "x"
                                          << saved.height() << ", the widget " << expected.width() << "x"
                                          << expected.height();
    EXPECT_FALSE(isOneColour(saved)) << "screenshot " << name.toStdString() << " is one flat colour: nothing drawn";
    return path;
}

}  // namespace tillora::test
