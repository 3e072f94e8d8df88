/*
 * Hashes lock PINs and stores each digest in a settings file whose name comes from a hash of the
 * account key. Loading and saving build the name the same way, so they meet at the same file.
 */
#include "data/lock_store.h"

#include "crypto/crypto.h"
#include "data/account_labels.h"
#include "data/settings_file.h"

namespace tillora {

namespace {

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

QString hashLockPin(const QString& pin)
{
    return QString::fromLatin1(sha256Hex(bytesOf(kLockPinPrefix) + pin.toUtf8()));
}

// Changing the prefix, the hash or the length of 16 would leave PINs already stored unfound.
QString LockStore::fileName(const QString& account)
{
    const QByteArray digest = sha256Hex(bytesOf(kLockAccountPrefix) + account.toUtf8());
    return QStringLiteral("tillora_lock_pin_") + QString::fromLatin1(digest.left(16));
}

std::optional<QString> LockStore::load(const QString& account)
{
    return SettingsFile(fileName(account)).readText();
}

bool LockStore::save(const QString& account, const QString& digest)
{
    return SettingsFile(fileName(account)).writeText(digest);
}

}  // namespace tillora
