#include "support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tillora::test {

QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("TILLORA_SCREENSHOT_DIR", QStringLiteral(TILLORA_SCREENSHOT_DIR));
    QDir().mkpath(folder);
    if (!widget->isVisible())
        widget->show();
    QApplication::processEvents();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

}  // namespace tillora::test
