#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>

namespace tillora {

// The edge's own key and self-signed certificate, made once and kept in
// edge_key.pem and edge_cert.pem. No authority vouches for them: a tablet
// trusts the certificate's public-key pin, which the pairing payload carries.
struct EdgeTls {
    QByteArray certPem;
    QByteArray keyPem;
    // Base64 (with padding, 44 characters) of the SHA-256 digest of the
    // certificate's DER SubjectPublicKeyInfo.
    QString pin;

    // The stored pair when both files read, the certificate gives a pin and
    // the key belongs to it; otherwise a new pair for `commonName` (with a
    // note when the files were there but unusable), written whole, the key
    // readable by its owner only. Throws FileError when either file cannot be
    // written, std::runtime_error when the pair cannot be made.
    static EdgeTls loadOrCreate(const QString& commonName);

    // Presents the certificate as the whole chain with the key; no client
    // certificate is asked for. Throws std::runtime_error when either does
    // not read.
    QSslConfiguration securityContext() const;

    friend bool operator==(const EdgeTls&, const EdgeTls&) = default;
};

// The pin of a PEM certificate. Throws std::runtime_error ("certificate has no
// SubjectPublicKeyInfo — cannot derive a pin") when it has none or does not
// parse.
QString pinFromCertPem(const QByteArray& certPem);

// Days a new certificate is valid.
inline constexpr int kEdgeCertificateDays = 3650;

}  // namespace tillora
