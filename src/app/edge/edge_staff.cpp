/*
 * Keeps the list of signed-in staff and the sealed cloud tokens that belong to them. open mints a
 * session token, stores only its hash, seals the cloud token and writes the list; resolve and
 * close find the session again by hashing the token a tablet offers, and cloudToken unseals when
 * the cloud is to be called. The staff key is read or made at first need and then held in key_. It
 * must reach the disk before a session sealed under it does, or that session's cloud token could
 * not be opened after a restart.
 */
#include "edge/edge_staff.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "crypto/crypto.h"
#include "crypto/token_cipher.h"
#include "data/diagnostics.h"
#include "edge/edge_devices.h"
#include "edge/edge_identity.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"
#include "files/atomic_file.h"
#include "files/file_error.h"
#include "folder_sync.h"
#include "local_secret.h"
#include "time/iso_date_time.h"

namespace tillora {

namespace {

// Times are kept to the millisecond, so the first expired instant is 24 h
// and 1 ms after the last use.
constexpr qint64 kStaffSessionLifetimeMs = 86'400'000;
// Marks the sealed form in the session file. openToken refuses text without it, so a changed
// prefix would end the stored sessions one by one as their tokens are needed.
const QString kSealedPrefix = QStringLiteral("aes-256-gcm:");

std::optional<qint64> positiveInteger(const Json& value, qint64 least)
{
    if (!value.is_number_integer())
        return std::nullopt;
    // An unsigned value beyond the signed range turns negative here, 18446744073709551615 into -1,
    // and so falls below a least of 1.
    const auto number = value.get<qint64>();
    if (number < least)
        return std::nullopt;
    return number;
}

// The user's fields that the file and the cloud give alike.
std::optional<EdgeStaffUser> userBase(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = positiveInteger(jsonMember(value, "id"), 1);
    if (!id)
        return std::nullopt;
    EdgeStaffUser user;
    user.id = *id;
    user.name = jsonText(jsonMember(value, "name"));
    // A missing or unusable branch leaves the user without one, while a bad id above refuses the
    // user.
    user.branchId = positiveInteger(jsonMember(value, "branch_id"), 1);
    return user;
}

void appendNonEmpty(QStringList& list, const QString& text)
{
    if (!text.isEmpty())
        list.append(text);
}

// Tells three cases apart: no file, a file that gives no key, and a key. open and cloudToken act
// differently on the first two, so a failure to read must not be reported as a missing file.
struct StaffKeyRead {
    bool exists = false;
    std::optional<QByteArray> key;
};

StaffKeyRead readStaffKey()
{
    QFile file(EdgePaths::staffKeyFile());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {true, std::nullopt};
    const QByteArray stored = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {true, std::nullopt};
    auto key = platform::unprotectLocalSecret(stored);
    // The length is checked here so that a damaged file counts as unreadable and no key of the
    // wrong size reaches TokenCipher.
    if (!key || key->size() != TokenCipher::kKeyBytes)
        return {true, std::nullopt};
    return {true, std::move(key)};
}

// Returns the key in the clear for use in memory, while the file gets only the protected form.
// When it throws, open has not yet set key_ or touched the sessions, so the next sign-in starts
// over.
QByteArray makeStaffKey()
{
    const QString path = EdgePaths::staffKeyFile();
    QByteArray key = TokenCipher::makeKey();
    const auto stored = platform::protectLocalSecret(key);
    if (!stored)
        throw FileError(path, QStringLiteral("the system refused to protect the key"));
    if (!writeFileAtomically(path, *stored, FileAccess::ownerOnly))
        throw FileError(path, QStringLiteral("could not be written"));
    // The key must be on the disk before any session sealed under it is.
    platform::syncFolder(QFileInfo(path).absolutePath());
    return key;
}

// The session hash goes into the seal along with the token, so a sealed text copied into another
// session's entry does not open there.
QString sealToken(const QByteArray& key, const QString& token, const QString& sessionHash)
{
    const QByteArray sealed = TokenCipher(key).seal(token.toUtf8(), sessionHash.toUtf8());
    return kSealedPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> openToken(const QByteArray& key, const QString& sealedText, const QString& sessionHash)
{
    if (!sealedText.startsWith(kSealedPrefix))
        return std::nullopt;
    // Without the abort option Qt skips characters that are not Base64 and decodes the rest; here
    // a damaged text is to fail at once.
    const auto decoded = QByteArray::fromBase64Encoding(sealedText.mid(kSealedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto plain = TokenCipher(key).open(*decoded, sessionHash.toUtf8());
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

}  // namespace

Json EdgeStaffUser::toJson() const
{
    Json json = {{"id", id}, {"name", toUtf8(name)}};
    if (branchId)
        json["branch_id"] = *branchId;
    if (roleName)
        json["role_name"] = toUtf8(*roleName);
    Json list = Json::array();
    for (const auto& permission : permissions)
        list.push_back(toUtf8(permission));
    json["permissions"] = std::move(list);
    return json;
}

std::optional<EdgeStaffUser> EdgeStaffUser::tryParse(const Json& value)
{
    auto user = userBase(value);
    if (!user)
        return std::nullopt;
    // The file keeps the role name and permissions directly on the user, as toJson writes them,
    // and not under a "role" object as in the cloud's reply.
    if (const Json& role = jsonMember(value, "role_name"); role.is_string())
        user->roleName = fromUtf8(role.get<std::string>());
    if (const Json& permissions = jsonMember(value, "permissions"); permissions.is_array()) {
        for (const auto& element : permissions)
            appendNonEmpty(user->permissions, jsonText(element));
    }
    return user;
}

std::optional<EdgeStaffUser> EdgeStaffUser::fromCloud(const Json& value)
{
    auto user = userBase(value);
    if (!user)
        return std::nullopt;
    const Json& role = jsonMember(value, "role");
    // A user without a role object is still a user, only with no role name and no permissions.
    if (!role.is_object())
        return user;
    if (const Json& name = jsonMember(role, "name"); name.is_string())
        user->roleName = fromUtf8(name.get<std::string>());
    if (const Json& permissions = jsonMember(role, "permissions"); permissions.is_array()) {
        // Both shapes of a permission are taken: {"name": "x"} and plain "x" each add "x". Entries
        // that yield no text are left out.
        for (const auto& element : permissions)
            appendNonEmpty(user->permissions,
                           element.is_object() ? jsonText(jsonMember(element, "name")) : jsonText(element));
    }
    return user;
}

bool EdgeStaffSession::isExpiredAt(const QDateTime& time) const
{
    // A last use later than the given time makes the difference negative, so the session counts as
    // live.
    return lastSeenAt.msecsTo(time) > kStaffSessionLifetimeMs;
}

EdgeStaffSession EdgeStaffSession::touched(const QDateTime& time) const
{
    EdgeStaffSession copy = *this;
    copy.lastSeenAt = time;
    return copy;
}

Json EdgeStaffSession::toJson() const
{
    return {{"session_hash", toUtf8(sessionHash)},
            {"device_id", toUtf8(deviceId)},
            {"user", user.toJson()},
            {"cloud_token", toUtf8(sealedCloudToken)},
            {"created_at", toUtf8(utcIsoText(createdAt))},
            {"last_seen_at", toUtf8(utcIsoText(lastSeenAt))}};
}

std::optional<EdgeStaffSession> EdgeStaffSession::tryParse(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json& hash = jsonMember(value, "session_hash");
    const Json& token = jsonMember(value, "cloud_token");
    if (!hash.is_string() || !token.is_string())
        return std::nullopt;
    auto user = EdgeStaffUser::tryParse(jsonMember(value, "user"));
    auto created = edgeTimeFromJson(jsonMember(value, "created_at"));
    auto lastSeen = edgeTimeFromJson(jsonMember(value, "last_seen_at"));
    if (!user || !created || !lastSeen)
        return std::nullopt;
    // Filled by position: the values must stay in the order in which EdgeStaffSession declares its
    // fields.
    return EdgeStaffSession{fromUtf8(hash.get<std::string>()), jsonText(jsonMember(value, "device_id")),
                            std::move(*user),  fromUtf8(token.get<std::string>()),
                            *created,          *lastSeen};
}

Json EdgeStaffSession::toPublicJson() const
{
    return {{"user", user.toJson()}, {"created_at", toUtf8(utcIsoText(createdAt))}};
}

EdgeStaffStore EdgeStaffStore::load()
{
    const auto file = EdgeJsonFile::read(EdgePaths::staffSessionsFile());
    if (!file.exists)
        return {};
    if (!file.value) {
        Diagnostics::note(QStringLiteral("edge: staff session file unreadable — treating as nobody signed in"));
        return {};
    }
    QList<EdgeStaffSession> sessions;
    if (file.value->is_array()) {
        for (const auto& element : *file.value) {
            // One bad entry doesn't cost the others their sessions, but the next write leaves it
            // out of the file for good. Expired sessions are still loaded; pruneExpired or resolve
            // removes them.
            if (auto session = EdgeStaffSession::tryParse(element))
                sessions.append(std::move(*session));
        }
    }
    return EdgeStaffStore(std::move(sessions));
}

int EdgeStaffStore::pruneExpired()
{
    const QDateTime now = edgeNow();
    const auto removed = sessions_.removeIf([&](const EdgeStaffSession& session) { return session.isExpiredAt(now); });
    if (removed > 0)
        write();
    return static_cast<int>(removed);
}

EdgeStaffOpened EdgeStaffStore::open(const QString& cloudToken, const QString& deviceId, const EdgeStaffUser& user)
{
    // The key is settled before the list is touched, so a throw in this block leaves all sessions
    // as they were.
    if (!key_) {
        StaffKeyRead read = readStaffKey();
        if (read.key) {
            key_ = std::move(read.key);
        } else {
            // This device's own session doesn't count, since it is replaced below anyway. With an
            // unreadable key file, a tablet that holds the only session can sign in under a new
            // key, but a session on a second tablet makes this throw, because a new key would make
            // that one's token unreadable for good.
            const bool othersSealed = std::any_of(sessions_.cbegin(), sessions_.cend(), [&](const auto& session) {
                return session.deviceId != deviceId;
            });
            if (read.exists && othersSealed)
                throw EdgeStaffKeyUnreadable();
            if (read.exists)
                Diagnostics::note(QStringLiteral(
                    "edge: staff token key unreadable and no other session uses it — a new key replaces it"));
            // Also reached when the key file is missing while other devices still have sessions.
            // Their tokens don't open under the new key, and cloudToken ends each such session
            // when it is next asked for.
            key_ = makeStaffKey();
        }
    }
    const QString token = EdgeDeviceStore::mintToken();
    const QDateTime now = edgeNow();
    // The hash is needed before sealing: it is both the session's identity in the list and the
    // value the seal is bound to.
    const QString hash = EdgeDeviceStore::hashToken(token);
    EdgeStaffSession session{hash, deviceId, user, sealToken(*key_, cloudToken, hash), now, now};
    sessions_.removeIf([&](const EdgeStaffSession& known) { return known.deviceId == deviceId; });
    sessions_.append(session);
    write();
    Diagnostics::note(QStringLiteral("edge: staff %1 signed in on %2").arg(user.id).arg(deviceId));
    return {token, std::move(session)};
}

// Returns -1 when no session matches. The list holds only hashes, so the offered token is hashed
// once and compared with each entry in constant time.
qsizetype EdgeStaffStore::indexOf(const QString& token) const
{
    const QByteArray offered = EdgeDeviceStore::hashToken(token).toLatin1();
    for (qsizetype i = 0; i < sessions_.size(); ++i) {
        if (constantTimeEquals(sessions_[i].sessionHash.toUtf8(), offered))
            return i;
    }
    return -1;
}

std::optional<EdgeStaffSession> EdgeStaffStore::resolve(const QString& token, const QString& deviceId)
{
    if (token.isEmpty())
        return std::nullopt;
    const QDateTime now = edgeNow();
    const qsizetype index = indexOf(token);
    // A token used from another device gets the same answer as an unknown one. This stands before
    // the expiry check so that such a call can't remove the session either.
    if (index < 0 || sessions_[index].deviceId != deviceId)
        return std::nullopt;
    if (sessions_[index].isExpiredAt(now)) {
        removeAt(index);
        return std::nullopt;
    }
    sessions_[index] = sessions_[index].touched(now);
    // A copy, so the caller can keep it across a cloud call while the list changes underneath.
    return sessions_[index];
}

std::optional<EdgeStaffSession> EdgeStaffStore::close(const QString& token, const QString& deviceId)
{
    if (token.isEmpty())
        return std::nullopt;
    const qsizetype index = indexOf(token);
    if (index < 0 || sessions_[index].deviceId != deviceId)
        return std::nullopt;
    // Copied before removeAt destroys the entry; the caller still needs its sealed token to sign
    // out at the cloud.
    EdgeStaffSession closed = sessions_[index];
    removeAt(index);
    Diagnostics::note(QStringLiteral("edge: staff %1 signed out on %2").arg(closed.user.id).arg(deviceId));
    return closed;
}

void EdgeStaffStore::invalidate(const EdgeStaffSession& session)
{
    // Matched by hash and not by index, since the caller's copy may be from before a cloud call.
    // If the device has signed in anew meanwhile, nothing matches and the newer session stays.
    const auto removed = sessions_.removeIf(
        [&](const EdgeStaffSession& known) { return known.sessionHash == session.sessionHash; });
    if (removed == 0)
        return;
    write();
    Diagnostics::note(QStringLiteral("edge: staff session for %1 invalidated by the cloud").arg(session.user.id));
}

std::optional<QString> EdgeStaffStore::cloudToken(const EdgeStaffSession& session)
{
    if (!key_) {
        StaffKeyRead read = readStaffKey();
        if (read.exists && !read.key)
            throw EdgeStaffKeyUnreadable();
        // With no key file this leaves key_ empty, and the session is ended below like one whose
        // token doesn't open.
        key_ = std::move(read.key);
    }
    if (key_) {
        if (auto token = openToken(*key_, session.sealedCloudToken, session.sessionHash))
            return token;
    }
    // The session may already be out of the list, as when signOut closes it first. Then nothing is
    // removed, written or noted.
    const auto removed = sessions_.removeIf(
        [&](const EdgeStaffSession& known) { return known.sessionHash == session.sessionHash; });
    if (removed > 0) {
        write();
        Diagnostics::note(
            QStringLiteral("edge: staff session for %1 ended: its cloud token is unreadable").arg(session.user.id));
    }
    return std::nullopt;
}

void EdgeStaffStore::removeAt(qsizetype index)
{
    sessions_.removeAt(index);
    write();
}

void EdgeStaffStore::write() const
{
    Json file = Json::array();
    for (const auto& session : sessions_)
        file.push_back(session.toJson());
    writeEdgeJsonFile(EdgePaths::staffSessionsFile(), file);
}

}  // namespace tillora
