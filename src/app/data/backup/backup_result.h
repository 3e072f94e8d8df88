#pragma once

#include <QString>

namespace tillora {

// A backup that was saved.
struct BackupResult {
    QString path;  // the saved archive
    qint64 bytes = 0;  // its size, read back from the saved file
    bool usedDialog = true;  // false: the documents folder, for want of a save dialog
    qint64 orders = -1;  // rows of the orders table; -1 when counting failed
    qint64 customers = -1;

    QString readableSize() const;
    bool operator==(const BackupResult&) const = default;
};

// "1.5 MB", "12 KB", "512 B": a point for decimals and units untranslated,
// in every language.
QString readableSize(qint64 bytes);

}  // namespace tillora
