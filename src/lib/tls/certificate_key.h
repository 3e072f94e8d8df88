#pragma once

#include <QByteArray>

namespace tillora {

// The DER encoding of a certificate's SubjectPublicKeyInfo (the whole
// SEQUENCE: algorithm and public key), the input of a public-key pin. The
// certificate is PEM text, or DER when `der` is set. Empty when the
// certificate does not parse or has no public key.
QByteArray certificatePublicKeyInfo(const QByteArray& certificate, bool der = false);

// Whether the PEM private key reads and belongs to the PEM certificate's
// public key.
bool privateKeyMatchesCertificate(const QByteArray& keyPem, const QByteArray& certificatePem);

}  // namespace tillora
