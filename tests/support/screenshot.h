#pragma once

#include <QString>

class QImage;
class QWidget;

namespace tillora::test {

// Saves what `widget` shows as <build>/screenshots/<name>.png for a person to
// look at and returns the file's path. The test fails (and goes on) when the
// file can't be written, or when what was saved is not the widget's picture:
// another size than the widget's, or one flat colour, which is a screen that
// drew nothing.
QString saveScreenshot(QWidget* widget, const QString& name);

// The same for a picture that is not a widget (a printed page read back),
// with the same checks.
QString saveImage(const QImage& image, const QString& name);

}  // namespace tillora::test
