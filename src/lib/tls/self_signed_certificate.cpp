/*
 * Generates an EC key, builds a certificate around it, signs the certificate with that same key,
 * and turns PEM pairs into server TLS settings. Both makers take one path: draftCertificate fills
 * in key, validity and names, the maker sets the serial number and, in one of them, extensions,
 * and finish signs and encodes. The signature covers all of these fields, so they must be set
 * before finish runs. A failed check throws, and the owning handles then free the key and
 * certificate.
 */
#include "tls/self_signed_certificate.h"

#include <memory>
#include <stdexcept>

#include <QHostAddress>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "tls/certificate_key.h"
#include "tls/openssl_handles.h"

namespace tillora {

namespace {

using openssl::BioPtr;
using openssl::CertPtr;
using openssl::KeyPtr;

// Being noreturn, it lets a caller use the checked value straight after the if, with no return of
// its own.
[[noreturn]] void failed(const char* what)
{
    throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The pointer leads into the BIO's own buffer; QByteArray copies the bytes, so the result
    // outlives the BIO.
    return QByteArray(data, static_cast<qsizetype>(length));
}

void addExtension(X509* cert, int nid, const QByteArray& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate stands as both issuer and subject, as it signs itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    if (!extension)
        failed("extension");
    // X509_add_ext stores a copy, at the end for -1, so the extension made here still has to be
    // freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

}  // namespace

QSslConfiguration SelfSignedIdentity::serverConfiguration() const
{
    // Goes through the PEM forms rather than the parsed members, so the pair is checked again
    // here.
    return tlsServerConfiguration(certificatePem, keyPem);
}

QSslConfiguration tlsServerConfiguration(const QByteArray& certificatePem, const QByteArray& keyPem)
{
    const QSslCertificate certificate(certificatePem, QSsl::Pem);
    const QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        throw std::runtime_error(certificate.isNull() ? "TLS: the certificate does not read"
                                                      : "TLS: the private key does not read");
    // Qt would take the pair and fail every handshake.
    if (!privateKeyMatchesCertificate(keyPem, certificatePem))
        throw std::runtime_error("TLS: the private key does not belong to the certificate");
    // A copy: the changes below leave the program's default configuration as it was.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

namespace {

// What both forms share: a fresh P-256 key, a certificate for it whose subject
// and issuer are `commonName`, valid from `notBefore` seconds from now (a
// negative value reaches back) for `validDays`.
struct Draft {
    KeyPtr key;
    CertPtr cert;
};

Draft draftCertificate(const QString& commonName, long notBefore, int validDays)
{
    Draft draft{KeyPtr(EVP_EC_gen("P-256")), CertPtr(X509_new())};
    if (!draft.key)
        failed("key generation");
    if (!draft.cert)
        failed("certificate");
    X509* cert = draft.cert.get();
    // The version field counts from zero, so 2 means X.509 version 3, which extensions need.
    X509_set_version(cert, 2);
    X509_gmtime_adj(X509_getm_notBefore(cert), notBefore);
    // The end counts from now, not from notBefore: -60 and 3650 days give a span of 3650 days and
    // one minute. The product is a long, 32 bits wide on Windows, which holds up to 24855 days.
    X509_gmtime_adj(X509_getm_notAfter(cert), static_cast<long>(validDays) * 24 * 3600);
    X509_set_pubkey(cert, draft.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                               static_cast<int>(cn.size()), -1, 0);
    // Copies the name as it stands, so the common name has to be in it already.
    X509_set_issuer_name(cert, name);
    return draft;
}

// Signs the draft and gives it with its PEM forms; `traditionalKey` writes the
// key in its own (SEC 1) form rather than PKCS#8.
SelfSignedIdentity finish(Draft& draft, bool traditionalKey)
{
    if (X509_sign(draft.cert.get(), draft.key.get(), EVP_sha256()) == 0)
        failed("signing");

    BioPtr keyBio(BIO_new(BIO_s_mem()));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    if (!keyBio || !certBio)
        failed("PEM encoding");
    // Neither form is given a cipher, so the key text is unencrypted and reads without a password.
    const int keyWritten =
        traditionalKey
            ? PEM_write_bio_PrivateKey_traditional(keyBio.get(), draft.key.get(), nullptr, nullptr, 0, nullptr, nullptr)
            : PEM_write_bio_PrivateKey(keyBio.get(), draft.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    if (keyWritten != 1 || PEM_write_bio_X509(certBio.get(), draft.cert.get()) != 1)
        failed("PEM encoding");

    SelfSignedIdentity identity;
    identity.keyPem = bioBytes(keyBio.get());
    identity.certificatePem = bioBytes(certBio.get());
    // Qt's objects are parsed from the PEM just written, so they match the text and a pair Qt
    // cannot read fails here, not at first use.
    identity.key = QSslKey(identity.keyPem, QSsl::Ec, QSsl::Pem);
    identity.certificate = QSslCertificate(identity.certificatePem, QSsl::Pem);
    if (identity.key.isNull() || identity.certificate.isNull())
        failed("reading back");
    return identity;
}

}  // namespace

SelfSignedIdentity makeSelfSignedIdentity(const QString& commonName, const QStringList& hostNames, int validDays)
{
    // Validity starts a minute in the past, so a peer whose clock runs slightly behind does not
    // find the certificate not yet valid.
    Draft draft = draftCertificate(commonName, -60, validDays);
    X509* cert = draft.cert.get();
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        failed("serial");
    // The top bit is the sign in a DER integer; clearing it turns 0xff into 0x7f and leaves 127
    // random bits.
    serial[0] &= 0x7f;  // a positive serial number
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(cert));
    BN_free(serialNumber);

    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert, NID_ext_key_usage, "serverAuth");
    // A host that parses as an IP address gets the "IP:" prefix, any other "DNS:", so "till" and
    // "shop" become "DNS:till,DNS:shop". An empty list adds no such extension.
    if (!hostNames.isEmpty()) {
        QStringList names;
        for (const auto& host : hostNames)
            names << (QHostAddress(host).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + host;
        addExtension(cert, NID_subject_alt_name, names.join(u',').toUtf8());
    }
    return finish(draft, /*traditionalKey=*/false);
}

SelfSignedIdentity makeBareSelfSignedIdentity(const QString& commonName, int validDays)
{
    // Starts at this very second, without the minute's margin of the other maker.
    Draft draft = draftCertificate(commonName, 0, validDays);
    if (ASN1_INTEGER_set(X509_get_serialNumber(draft.cert.get()), 1) != 1)
        failed("serial");
    return finish(draft, /*traditionalKey=*/true);
}

}  // namespace tillora
