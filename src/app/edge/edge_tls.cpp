#include "edge/edge_tls.h"

#include <stdexcept>

#include <QFile>

#include "crypto/crypto.h"
#include "data/diagnostics.h"
#include "edge/edge_paths.h"
#include "files/atomic_file.h"
#include "files/file_error.h"
#include "tls/certificate_key.h"
#include "tls/self_signed_certificate.h"

namespace tillora {

namespace {

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The stored pair, when it is one that can serve.
std::optional<EdgeTls> loadStored(const QString& keyPath, const QString& certPath)
{
    const auto keyPem = readWhole(keyPath);
    const auto certPem = readWhole(certPath);
    if (!keyPem || !certPem)
        return std::nullopt;
    EdgeTls tls{*certPem, *keyPem, {}};
    try {
        tls.pin = pinFromCertPem(tls.certPem);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    // A key that doesn't read or doesn't belong to the certificate would
    // only fail the bind later and leave the edge unreachable for good.
    if (!privateKeyMatchesCertificate(tls.keyPem, tls.certPem))
        return std::nullopt;
    return tls;
}

}  // namespace

QString pinFromCertPem(const QByteArray& certPem)
{
    const QByteArray publicKeyInfo = certificatePublicKeyInfo(certPem);
    if (publicKeyInfo.isEmpty())
        throw std::runtime_error("certificate has no SubjectPublicKeyInfo — cannot derive a pin");
    return QString::fromLatin1(sha256(publicKeyInfo).toBase64());
}

EdgeTls EdgeTls::loadOrCreate(const QString& commonName)
{
    const QString keyPath = EdgePaths::keyFile();
    const QString certPath = EdgePaths::certFile();
    if (QFile::exists(keyPath) && QFile::exists(certPath)) {
        if (auto stored = loadStored(keyPath, certPath)) {
            // A key file left readable by others (copied in, say) is
            // narrowed to its owner as a new one is written.
            const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            if ((QFile::permissions(keyPath) & ~ownerOnly & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
                QFile::setPermissions(keyPath, ownerOnly);
            return *stored;
        }
        Diagnostics::note(QStringLiteral("edge: TLS material unreadable — regenerating (devices must re-pair)"));
    }
    const SelfSignedIdentity made = makeBareSelfSignedIdentity(commonName, kEdgeCertificateDays);
    EdgeTls tls{made.certificatePem, made.keyPem, pinFromCertPem(made.certificatePem)};
    if (!writeFileAtomically(keyPath, tls.keyPem, FileAccess::ownerOnly))
        throw FileError(keyPath, QStringLiteral("could not be written"));
    if (!writeFileAtomically(certPath, tls.certPem))
        throw FileError(certPath, QStringLiteral("could not be written"));
    Diagnostics::note(QStringLiteral("edge: TLS identity created, pin ") + tls.pin);
    return tls;
}

QSslConfiguration EdgeTls::securityContext() const
{
    return tlsServerConfiguration(certPem, keyPem);
}

}  // namespace tillora
