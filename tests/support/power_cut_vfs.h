#pragma once

#include <memory>
#include <string>

#include <QString>

#include "support/power_cut.h"

namespace tillora::test {

// A SQLite VFS over the default one, registered under its own name while it
// lives, that puts a PowerCut under every file opened through it.
//
// Writes and truncations reach the real file at once, as into the
// operating system's cache, and each file keeps in memory what they
// replaced since its last xSync. At the cut that is put back (or, in the
// torn mode, part of it), so the real file holds what a disk would have
// kept. xSync itself only forgets: the real disk is never synced, and its
// own durability plays no part.
//
// A file's record outlives its handle: closing a file syncs nothing. File
// creation and deletion count as durable (SQLite syncs the folder of the
// logs it creates). The -shm file is memory shared between connections,
// never part of what a cut keeps or loses.
class PowerCutVfs final : public PowerCut::Layer {
public:
    explicit PowerCutVfs(PowerCut& power, std::string name = "powercut");
    ~PowerCutVfs() override;
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    // What SqlDatabaseOptions::vfs and SqliteConnection::open take.
    QString name() const { return QString::fromStdString(name_); }

    void lose(CutMode mode, std::mt19937_64& random) override;
    void forget() override;

    struct Impl;

private:
    PowerCut& power_;
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tillora::test
