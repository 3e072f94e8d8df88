#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

#include "data/saved_user.h"

namespace tillora {

// Restaurant code → its saved accounts, in the file's order.
class SavedUsersMap {
public:
    using Entry = std::pair<QString, QList<SavedUser>>;

    // The accounts of `code`; none when the code has no entry.
    const QList<SavedUser>* find(const QString& code) const;
    // Replaces the list of `code`, or appends the code at the end.
    void set(const QString& code, QList<SavedUser> users);

    const std::vector<Entry>& entries() const { return entries_; }
    bool operator==(const SavedUsersMap&) const = default;

private:
    std::vector<Entry> entries_;
};

// The file "tillora_saved_users.json" in the support folder: one compact JSON
// object of restaurant code → array of saved accounts.
class SavedUsersStore {
public:
    static constexpr const char* kFileName = "tillora_saved_users.json";

    // What a read of the file found. Only `missing` and `whole` may be written
    // over; see readForChange.
    struct FileRead {
        enum class Status { missing, read, failed };
        Status status = Status::missing;
        QByteArray bytes;
    };
    using Reader = std::function<FileRead(const QString& path)>;

    // `reader` replaces the disk read, for tests of failing reads.
    explicit SavedUsersStore(Reader reader = {});

    // None while no support folder may be used.
    std::optional<QString> path() const;

    // The accounts on file; missing, unreadable or malformed reads as none.
    SavedUsersMap load() const;
    // Writes the whole file atomically; false when that failed.
    bool save(const SavedUsersMap& map) const;

    // A read for an operation that may write the file back.
    struct ChangeRead {
        enum class Kind { missing, whole, malformed, unreadable };
        Kind kind = Kind::missing;
        SavedUsersMap map;  // empty unless read whole
    };
    ChangeRead readForChange() const;

    // Writes `map` where `read` came from, only when the file may be written
    // over: it was missing or read whole. A malformed file is first moved
    // aside (see asidePathFor) and then replaced; a file that exists but could
    // not be read, or could not be moved aside, is left as it is. False when
    // nothing was written.
    bool writeBack(const ChangeRead& read, const SavedUsersMap& map) const;

    // Where a malformed file at `path` is kept: its name + ".malformed-" +
    // the local time as yyyyMMdd-HHmmss, with "-2", "-3"… when that is taken.
    static QString asidePathFor(const QString& path, const QString& stamp);

    // The file's content, or none when it is not the expected shape.
    static std::optional<SavedUsersMap> parse(const QByteArray& bytes);
    static QByteArray encode(const SavedUsersMap& map);

private:
    FileRead read() const;

    Reader reader_;
};

}  // namespace tillora
