#include "data/lock_store.h"

#include <QFile>

#include "crypto/crypto.h"
#include "data/account_labels.h"
#include "files/atomic_file.h"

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

LockStore::LockStore(QString folder) : folder_(std::move(folder)) {}

QString LockStore::fileName(const QString& account)
{
    const QByteArray digest = sha256Hex(bytesOf(kLockAccountPrefix) + account.toUtf8());
    return QStringLiteral("tillora_lock_pin_") + QString::fromLatin1(digest.left(16));
}

QString LockStore::file(const QString& account) const
{
    return folder_ + QLatin1Char('/') + fileName(account);
}

std::optional<QString> LockStore::load(const QString& account) const
{
    QFile source(file(account));
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString digest = QString::fromUtf8(source.readAll()).trimmed();
    if (source.error() != QFileDevice::NoError || digest.isEmpty())
        return std::nullopt;
    return digest;
}

void LockStore::save(const QString& account, const QString& digest) const
{
    // A failed write leaves the digest in memory for this run; the earlier
    // file (or no PIN) counts after the next start.
    writeFileAtomically(file(account), digest.toUtf8());
}

}  // namespace tillora
