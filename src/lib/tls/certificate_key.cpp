#include "tls/certificate_key.h"

#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "tls/openssl_handles.h"

namespace tillora {

namespace {

using openssl::BioPtr;
using openssl::CertPtr;
using openssl::KeyPtr;

BioPtr readOnlyBio(const QByteArray& bytes)
{
    return BioPtr(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

CertPtr readCertificate(const QByteArray& bytes, bool der)
{
    BioPtr bio = readOnlyBio(bytes);
    if (!bio)
        return nullptr;
    return CertPtr(der ? d2i_X509_bio(bio.get(), nullptr) : PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// No password: a key file that asks for one does not read (OpenSSL's own
// default would prompt on the terminal).
int noPassword(char*, int, int, void*)
{
    return 0;
}

}  // namespace

QByteArray certificatePublicKeyInfo(const QByteArray& certificate, bool der)
{
    const CertPtr cert = readCertificate(certificate, der);
    if (!cert)
        return {};
    // The encoding as the certificate carries it, so the pin is that of the
    // bytes a peer receives.
    const X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(cert.get());
    if (!publicKey)
        return {};
    unsigned char* encoded = nullptr;
    const int length = i2d_X509_PUBKEY(publicKey, &encoded);
    if (length <= 0 || !encoded)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(encoded), length);
    OPENSSL_free(encoded);
    return bytes;
}

bool privateKeyMatchesCertificate(const QByteArray& keyPem, const QByteArray& certificatePem)
{
    const CertPtr cert = readCertificate(certificatePem, false);
    BioPtr keyBio = readOnlyBio(keyPem);
    if (!cert || !keyBio)
        return false;
    const KeyPtr key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, &noPassword, nullptr));
    if (!key)
        return false;
    // Compares the public halves: the key's own and the certificate's.
    return X509_check_private_key(cert.get(), key.get()) == 1;
}

}  // namespace tillora
