/*
 * Reads, checks and writes the file of saved accounts, one JSON object that maps a restaurant code
 * to a list of accounts. load turns a missing, failed or malformed file into an empty map, while
 * readForChange keeps these cases apart so that writeBack can decide what may be replaced. A
 * caller that changes the file passes the result of readForChange to writeBack together with the
 * new map. The reader can be swapped through the constructor; the path and the writing can't.
 */
#include "data/saved_users_store.h"

#include <QFile>
#include <QFileInfo>

#include "async/clock.h"
#include "data/diagnostics.h"
#include "data/settings_file.h"
#include "files/atomic_file.h"

namespace tillora {

namespace {

SavedUsersStore::FileRead readFromDisk(const QString& path)
{
    using Status = SavedUsersStore::FileRead::Status;
    QFile file(path);
    // Missing and failed are kept apart because a missing file may be created, while one that
    // failed to read must stay untouched.
    if (!file.exists())
        return {Status::missing, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {Status::failed, {}};
    QByteArray bytes = file.readAll();
    // readAll signals failure only through error(); without this test, bytes cut short by a read
    // error would pass as the whole content.
    if (file.error() != QFileDevice::NoError)
        return {Status::failed, {}};
    return {Status::read, std::move(bytes)};
}

}  // namespace

const QList<SavedUser>* SavedUsersMap::find(const QString& code) const
{
    for (const auto& [key, users] : entries_) {
        // The pointer refers into entries_, so use it only while the map lives and before set
        // changes it.
        if (key == code)
            return &users;
    }
    return nullptr;
}

void SavedUsersMap::set(const QString& code, QList<SavedUser> users)
{
    for (auto& [key, existing] : entries_) {
        if (key == code) {
            // Replacing in place keeps the code's position in the map; a new code goes to the end.
            existing = std::move(users);
            return;
        }
    }
    entries_.emplace_back(code, std::move(users));
}

SavedUsersStore::SavedUsersStore(Reader reader) : reader_(reader ? std::move(reader) : Reader(&readFromDisk)) {}

std::optional<QString> SavedUsersStore::path() const
{
    return SettingsFile(QLatin1String(kFileName)).path();
}

SavedUsersStore::FileRead SavedUsersStore::read() const
{
    const auto filePath = path();
    if (!filePath)
        return {FileRead::Status::failed, {}};
    return reader_(*filePath);
}

std::optional<SavedUsersMap> SavedUsersStore::parse(const QByteArray& bytes)
{
    const auto json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    SavedUsersMap map;
    for (const auto& [code, value] : json->items()) {
        // One bad entry rejects the whole file instead of being skipped, since writing back a
        // partial map would lose what was skipped. A null is accepted as an empty list and is
        // later written as [].
        if (!value.is_null() && !value.is_array())
            return std::nullopt;
        QList<SavedUser> users;
        if (value.is_array()) {
            for (const auto& element : value) {
                if (!element.is_object())
                    return std::nullopt;
                users.append(SavedUser::fromJson(element));
            }
        }
        map.set(fromUtf8(code), std::move(users));
    }
    return map;
}

QByteArray SavedUsersStore::encode(const SavedUsersMap& map)
{
    Json json = Json::object();
    for (const auto& [code, users] : map.entries()) {
        Json list = Json::array();
        for (const auto& user : users)
            list.push_back(user.toJson());
        json[toUtf8(code)] = std::move(list);
    }
    return QByteArray::fromStdString(json.dump());
}

SavedUsersMap SavedUsersStore::load() const
{
    const FileRead file = read();
    if (file.status != FileRead::Status::read)
        return {};
    return parse(file.bytes).value_or(SavedUsersMap{});
}

// Writes without looking at what is already there; the checks for unreadable and malformed content
// are in writeBack.
bool SavedUsersStore::save(const SavedUsersMap& map) const
{
    const auto filePath = path();
    return filePath && writeFileAtomically(*filePath, encode(map));
}

SavedUsersStore::ChangeRead SavedUsersStore::readForChange() const
{
    using Kind = ChangeRead::Kind;
    const FileRead file = read();
    switch (file.status) {
    case FileRead::Status::missing:
        return {Kind::missing, {}};
    case FileRead::Status::failed:
        return {Kind::unreadable, {}};
    case FileRead::Status::read:
        break;
    }
    // Content that was read but doesn't parse counts as malformed, not unreadable: writeBack may
    // replace it after setting the file aside, whereas unreadable blocks the write.
    if (auto map = parse(file.bytes))
        return {Kind::whole, std::move(*map)};
    return {Kind::malformed, {}};
}

bool SavedUsersStore::writeBack(const ChangeRead& read, const SavedUsersMap& map) const
{
    using Kind = ChangeRead::Kind;
    const auto filePath = path();
    if (read.kind == Kind::unreadable || !filePath)
        return false;
    if (read.kind == Kind::malformed) {
        // Keep what is there for a person to look at before replacing it.
        const QString aside =
            asidePathFor(*filePath, Clock::current().now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        // If the rename fails nothing is written, so the malformed file stays in its place.
        if (!QFile::rename(*filePath, aside))
            return false;
        Diagnostics::note(QStringLiteral("malformed saved accounts file kept as ") + aside);
    }
    return writeFileAtomically(*filePath, encode(map));
}

QString SavedUsersStore::asidePathFor(const QString& path, const QString& stamp)
{
    const QString base = path + QStringLiteral(".malformed-") + stamp;
    QString candidate = base;
    // Example: for path "a" and stamp "S" the first name tried is "a.malformed-S"; if that exists,
    // "a.malformed-S-2", then "a.malformed-S-3". Files set aside within the same second thus get
    // different names.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

}  // namespace tillora
