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
// A random serial, CA and server-use extensions, the key as PKCS#8.
// Throws std::runtime_error when the key or certificate cannot be made.
SelfSignedIdentity makeSelfSignedIdentity(const QString& commonName, const QStringList& hostNames,
                                          int validDays = 3650);

// The bare form, for a certificate that is trusted by its key's pin alone:
// version 3, serial 1, the common name as subject and issuer, valid from this
// moment for `validDays`, no extensions, signed ECDSA with SHA-256; the key
// PEM is SEC 1 ("EC PRIVATE KEY", with the curve and the public point).
// Throws std::runtime_error when the key or certificate cannot be made.
SelfSignedIdentity makeBareSelfSignedIdentity(const QString& commonName, int validDays);

// A server-side TLS setting presenting `certificatePem` as the whole chain
// with `keyPem` (no password), asking no client certificate. Throws
// std::runtime_error when either does not read or the key is not the
// certificate's.
QSslConfiguration tlsServerConfiguration(const QByteArray& certificatePem, const QByteArray& keyPem);

}  // namespace tillora
