#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// One small settings file in the application-support folder, named "tillora_"
// + what it holds ("tillora_tenant", "tillora_printers.json"). Every settings
// file of the till goes through this class; a store is a few lines on top of
// it that turn the text into its value.
//
// - Reading: a missing, unreadable or blank file means "not set"; the text
//   comes back without surrounding white space.
// - Writing replaces the whole file through a temporary file and a rename, so
//   a crash leaves the old file or the new one, never half of one.
// - Nothing throws. Writes and removals report success, and callers that keep
//   going with their new state whatever the disk did may ignore it.
// - The folder is the decided application-support folder, looked up on every
//   call; while no folder may be used, reads give "not set" and writes fail.
class SettingsFile {
public:
    explicit SettingsFile(QString name);

    const QString& name() const { return name_; }
    // nullopt when no folder may be used or the name is not a plain file name.
    std::optional<QString> path() const;

    std::optional<QString> readText() const;
    // nullopt also when the text is not JSON.
    std::optional<Json> readJson() const;

    bool writeText(const QString& text) const;
    bool writeJson(const Json& value) const;
    // True when the file is gone afterwards (also when it was never there).
    bool remove() const;

private:
    QString name_;
};

}  // namespace tillora
