#pragma once

#include <QString>

namespace tillora::platform {

// Asks the system to put the folder's entries on the disk: a rename in it,
// or a file made in it, survives a power cut once this returned true. A
// file's own bytes need a sync of the file (QSaveFile does that for the
// files it writes). False when the folder can't be opened or the file
// system refuses; the folder's entries are then as durable as the system
// makes them by itself.
bool syncFolder(const QString& path);

}  // namespace tillora::platform
