#pragma once

#include <QString>

class QWidget;

namespace tillora::test {

// Saves what `widget` shows as <build>/screenshots/<name>.png for a person to
// look at; returns the file's path.
QString saveScreenshot(QWidget* widget, const QString& name);

}  // namespace tillora::test
