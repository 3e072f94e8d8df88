#pragma once

#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "json/json.h"

namespace tillora {

// A signed-in staff member as the cloud describes it.
struct EdgeStaffUser {
    qint64 id = 0;  // above 0
    QString name;
    std::optional<qint64> branchId;  // at least 1
    std::optional<QString> roleName;
    QStringList permissions;  // non-empty names, in the cloud's order

    // {id, name, branch_id (when set), role_name (when set), permissions}.
    Json toJson() const;
    // The file's form; nothing unless `id` is an integer above 0.
    static std::optional<EdgeStaffUser> tryParse(const Json& value);
    // The user of the cloud's sign-in reply, whose role and its permissions
    // sit under "role".
    static std::optional<EdgeStaffUser> fromCloud(const Json& value);

    friend bool operator==(const EdgeStaffUser&, const EdgeStaffUser&) = default;
};

// One staff member signed in on one paired device. The cloud token is held
// only sealed (AES-256-GCM under the edge's staff key, bound to the session
// hash): EdgeStaffStore::cloudToken opens it when a call needs it.
struct EdgeStaffSession {
    QString sessionHash;  // SHA-256 of the session token, lower-case hex
    QString deviceId;
    EdgeStaffUser user;
    QString sealedCloudToken;  // the file's "cloud_token"
    QDateTime createdAt;       // UTC
    QDateTime lastSeenAt;      // UTC

    // Longer than 24 hours since last seen (exactly 24 hours is still live).
    bool isExpiredAt(const QDateTime& time) const;
    EdgeStaffSession touched(const QDateTime& time) const;

    // {session_hash, device_id, user, cloud_token, created_at, last_seen_at}.
    Json toJson() const;
    static std::optional<EdgeStaffSession> tryParse(const Json& value);
    // {user, created_at}: no digest, device or token.
    Json toPublicJson() const;

    friend bool operator==(const EdgeStaffSession&, const EdgeStaffSession&) = default;
};

// A session just opened, with its token in the clear: the sign-in reply is
// the only place the token goes.
struct EdgeStaffOpened {
    QString token;
    EdgeStaffSession session;
};

// The staff key file is there but can't be read as a key, and stored
// sessions were sealed under it: nothing is sealed or opened until it reads
// again, and the file is left as it is.
class EdgeStaffKeyUnreadable : public std::runtime_error {
public:
    EdgeStaffKeyUnreadable() : std::runtime_error("the staff token key file can't be read") {}
};

// The staff sessions in the order opened, kept in staff_sessions.json and
// written whole after every change of the list (a refreshed last use stays in
// memory until then). At most one session per device. Time is edgeNow().
// Used from the event loop only; every write throws FileError when the file
// cannot be written, the change in memory staying made.
class EdgeStaffStore {
public:
    EdgeStaffStore() = default;

    // The sessions of the file: none for a missing file or one that is not an
    // array (an unreadable one with a note); entries that don't read are
    // left out.
    static EdgeStaffStore load();

    const QList<EdgeStaffSession>& sessions() const { return sessions_; }

    // Removes the sessions expired now; writes the file only when one went.
    int pruneExpired();
    // A fresh session for the device in place of its earlier ones, with the
    // cloud token sealed. The first sign-in makes the staff key (0600,
    // protected for this user where the system can). Throws
    // EdgeStaffKeyUnreadable, before anything changes, when the key file
    // can't be read and sessions of other devices were sealed under it; with
    // none left to need it, a fresh key replaces it.
    EdgeStaffOpened open(const QString& cloudToken, const QString& deviceId, const EdgeStaffUser& user);
    // The device's live session for the token, touched now; an expired one
    // is removed (and the file written). Another device's token gives nothing
    // and changes nothing.
    std::optional<EdgeStaffSession> resolve(const QString& token, const QString& deviceId);
    std::optional<EdgeStaffSession> close(const QString& token, const QString& deviceId);
    // Removes the session, when the cloud refused its token.
    void invalidate(const EdgeStaffSession& session);

    // The session's cloud token in the clear. A token that doesn't open (it
    // was changed, or its key is gone) ends that session as unreadable and
    // gives nothing. Throws EdgeStaffKeyUnreadable, changing nothing, while
    // the key file is there but can't be read.
    std::optional<QString> cloudToken(const EdgeStaffSession& session);

private:
    explicit EdgeStaffStore(QList<EdgeStaffSession> sessions) : sessions_(std::move(sessions)) {}

    qsizetype indexOf(const QString& token) const;
    void write() const;
    void removeAt(qsizetype index);

    QList<EdgeStaffSession> sessions_;
    // The staff key once read or made; read again on each use until then.
    std::optional<QByteArray> key_;
};

}  // namespace tillora
