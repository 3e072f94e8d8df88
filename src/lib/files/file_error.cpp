/*
 * Builds the message as "path: reason"; the base is initialised first, before the members move the
 * strings away.
 */
#include "files/file_error.h"

namespace tillora {

FileError::FileError(QString path, QString reason)
    : std::runtime_error(QStringLiteral("%1: %2").arg(path, reason).toStdString()),
      path_(std::move(path)),
      reason_(std::move(reason))
{
}

}  // namespace tillora
