#include <gtest/gtest.h>

#include <QDateTime>
#include <QSslCertificateExtension>

#include "tls/certificate_key.h"
#include "tls/self_signed_certificate.h"

using namespace tillora;

TEST(SelfSignedCertificateTest, TheBareFormHasSerialOneNoExtensionsAndASec1Key)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto identity = makeBareSelfSignedIdentity(QStringLiteral("Corvath Edge edge_0123"), 3650);
    const QSslCertificate& cert = identity.certificate;
    EXPECT_EQ(cert.version(), QByteArray("3"));
    EXPECT_EQ(cert.serialNumber(), QByteArray("01"));
    EXPECT_EQ(cert.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("Corvath Edge edge_0123")});
    EXPECT_EQ(cert.issuerInfo(QSslCertificate::CommonName), cert.subjectInfo(QSslCertificate::CommonName));
    EXPECT_EQ(cert.subjectInfo(QSslCertificate::Organization), QStringList{});
    EXPECT_TRUE(cert.extensions().isEmpty());
    EXPECT_GE(cert.effectiveDate(), before.addSecs(-1)) << "valid from the moment it was made, not before";
    EXPECT_EQ(cert.effectiveDate().daysTo(cert.expiryDate()), 3650);
    EXPECT_EQ(cert.publicKey().algorithm(), QSsl::Ec);
    EXPECT_EQ(cert.publicKey().length(), 256);
    EXPECT_TRUE(identity.keyPem.startsWith("-----BEGIN EC PRIVATE KEY-----\n"));
    EXPECT_TRUE(identity.certificatePem.startsWith("-----BEGIN CERTIFICATE-----\n"));
    for (const QByteArray& pem : {identity.keyPem, identity.certificatePem}) {
        const QList<QByteArray> lines = pem.trimmed().split('\n');
        for (qsizetype i = 1; i + 2 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 64) << "Base64 lines of 64 characters";
    }
}

TEST(SelfSignedCertificateTest, PublicKeyInfoAndKeyMatch)
{
    const auto one = makeBareSelfSignedIdentity(QStringLiteral("one"), 1);
    const auto other = makeSelfSignedIdentity(QStringLiteral("other"), {QStringLiteral("127.0.0.1")});

    const QByteArray info = certificatePublicKeyInfo(one.certificatePem);
    // A P-256 SubjectPublicKeyInfo: SEQUENCE of 89 bytes, uncompressed point.
    ASSERT_EQ(info.size(), 91);
    EXPECT_EQ(info.left(2), QByteArray::fromHex("3059"));
    EXPECT_EQ(certificatePublicKeyInfo(one.certificate.toDer(), /*der=*/true), info);
    EXPECT_NE(certificatePublicKeyInfo(other.certificatePem), info);
    EXPECT_TRUE(certificatePublicKeyInfo("not a certificate").isEmpty());
    EXPECT_TRUE(certificatePublicKeyInfo(QByteArray()).isEmpty());

    EXPECT_TRUE(privateKeyMatchesCertificate(one.keyPem, one.certificatePem));
    EXPECT_TRUE(privateKeyMatchesCertificate(other.keyPem, other.certificatePem)) << "PKCS#8 reads too";
    EXPECT_FALSE(privateKeyMatchesCertificate(other.keyPem, one.certificatePem));
    EXPECT_FALSE(privateKeyMatchesCertificate("garbage", one.certificatePem));
    EXPECT_FALSE(privateKeyMatchesCertificate(one.keyPem, "garbage"));
}

TEST(SelfSignedCertificateTest, AServerSettingNeedsAReadablePairThatBelongsTogether)
{
    const auto one = makeBareSelfSignedIdentity(QStringLiteral("one"), 1);
    const auto other = makeBareSelfSignedIdentity(QStringLiteral("other"), 1);
    const QSslConfiguration setting = tlsServerConfiguration(one.certificatePem, one.keyPem);
    EXPECT_EQ(setting.localCertificate(), one.certificate);
    EXPECT_EQ(setting.peerVerifyMode(), QSslSocket::VerifyNone);
    EXPECT_THROW(tlsServerConfiguration(one.certificatePem, other.keyPem), std::runtime_error);
    EXPECT_THROW(tlsServerConfiguration("garbage", one.keyPem), std::runtime_error);
    EXPECT_THROW(tlsServerConfiguration(one.certificatePem, "garbage"), std::runtime_error);
}
