#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QStringList>

namespace tillora {

// A P-256 key and a self-signed X.509 certificate for it, with PEM forms.
struct SelfSignedIdentity {
    QByteArray keyPem;
    QByteArray certificatePem;
    QSslKey key;
    QSslCertificate certificate;

    // A server-side TLS setting presenting this identity.
    QSslConfiguration serverConfiguration() const;
};

// Makes a fresh identity for `commonName`, valid from now for `validDays`;
// `hostNames` go into the subject alternative names (IP addresses as such).
// Throws std::runtime_error when the key or certificate cannot be made.
SelfSignedIdentity makeSelfSignedIdentity(const QString& commonName, const QStringList& hostNames,
                                          int validDays = 3650);

}  // namespace tillora
