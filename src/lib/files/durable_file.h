#pragma once

#include <QByteArray>
#include <QString>

namespace tillora {

// Puts a folder's entries on the disk (the platform's folder sync); false
// when the system refuses.
using FolderSync = bool (*)(const QString& folder);

// As writeFileAtomically, and durable when it returns true: the temporary
// file's bytes are on the disk before it is renamed onto `path`, and the
// folder is synced after the rename, so a power cut keeps the new file.
// False (the old file left as it was) when the write or the rename fails; a
// folder sync the system refuses is tolerated, the rename being then as
// durable as the system makes it.
bool writeFileDurably(const QString& path, const QByteArray& contents, FolderSync syncFolder);

}  // namespace tillora
