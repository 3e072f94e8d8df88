#pragma once

#include <stdexcept>

#include <QString>

namespace tillora {

// A file that could not be read or written: its path and the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(QString path, QString reason);

    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

}  // namespace tillora
