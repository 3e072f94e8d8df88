#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace tillora {

// The whole file, read on a pool thread so a large file never holds up the
// event loop. Fails with FileError when the file cannot be opened or read.
QCoro::Task<QByteArray> readFileInBackground(QString path);

}  // namespace tillora
