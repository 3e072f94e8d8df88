/*
 * Checks how the edge makes, keeps and replaces the key and certificate behind its TLS server,
 * whose public key the devices know by its pin. loadOrCreate() is called repeatedly on one folder
 * while the files are left alone, damaged or given wider permissions in between. Results are
 * compared with the openssl command line, so that the pin and the file formats are not judged by
 * the code that made them. The log tells a first creation from a replacement.
 */
#include <QFile>

#include "edge/edge_tls.h"
#include "edge_fixture.h"
#include "openssl_tool.h"
#include "tls/self_signed_certificate.h"

using namespace tillora;
using test::opensslPin;
using test::runTool;

namespace {

class EdgeTlsTest : public test::EdgeFolderTest {
protected:
    QString keyFile() const { return edgePath(QStringLiteral("edge_key.pem")); }
    QString certFile() const { return edgePath(QStringLiteral("edge_cert.pem")); }
    // Stops right before the pin, so the tests can count creations of one given pin by appending
    // it, or all creations by using it alone.
    static constexpr const char* kCreated = "edge: TLS identity created, pin ";
    static constexpr const char* kRegenerating = "edge: TLS material unreadable — regenerating (devices must re-pair)";
};

}  // namespace

TEST_F(EdgeTlsTest, MadeOnceAsThePartsOfAPinnedIdentity)
{
    const EdgeTls tls = EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge edge_00ff"));
    // A pin is a SHA-256 hash in Base64: 32 bytes make 11 groups of up to three bytes, and 11 × 4
    // gives 44 characters.
    EXPECT_EQ(tls.pin.size(), 44);
    EXPECT_EQ(tls.pin, opensslPin(certFile()));
    EXPECT_EQ(edgeFile(QStringLiteral("edge_key.pem")), tls.keyPem);
    EXPECT_EQ(edgeFile(QStringLiteral("edge_cert.pem")), tls.certPem);
    // On Unix, Qt also reports the current user's own rights as the User bits. They are masked out
    // so that only owner, group and others are compared.
    EXPECT_EQ(QFile::permissions(keyFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(logCount(QString::fromUtf8(kCreated) + tls.pin), 1);

    // The standard tool reads both, and the key is the certificate's.
    const auto certificate = runTool(QStringLiteral("openssl x509 -in '%1' -noout -subject -issuer -serial -ext "
                                                    "subjectAltName,basicConstraints 2>&1; openssl x509 -in '%1' -noout -text")
                                         .arg(certFile()));
    EXPECT_TRUE(certificate.out.contains("subject=CN = Corvath Edge edge_00ff")) << certificate.out.toStdString();
    EXPECT_TRUE(certificate.out.contains("issuer=CN = Corvath Edge edge_00ff"));
    EXPECT_TRUE(certificate.out.contains("serial=01"));
    EXPECT_TRUE(certificate.out.contains("No extensions"));
    // X.509 numbers its versions from zero, so version 3 is stored as 2.
    EXPECT_TRUE(certificate.out.contains("Version: 3 (0x2)"));
    EXPECT_TRUE(certificate.out.contains("ASN1 OID: prime256v1"));
    EXPECT_TRUE(certificate.out.contains("Signature Algorithm: ecdsa-with-SHA256"));
    // Prints the public key twice, first derived from the key file and then taken from the
    // certificate. The text of the first block must equal that of the second.
    const auto key = runTool(QStringLiteral("openssl ec -in '%1' -check -noout 2>&1; openssl ec -in '%1' -pubout 2>/dev/null;"
                                            "openssl x509 -in '%2' -pubkey -noout")
                                 .arg(keyFile(), certFile()));
    EXPECT_TRUE(key.out.contains("EC Key valid.")) << key.out.toStdString();
    EXPECT_EQ(key.out.count("-----BEGIN PUBLIC KEY-----"), 2);
    const auto firstKey = key.out.indexOf("-----BEGIN PUBLIC KEY-----");
    const auto secondKey = key.out.lastIndexOf("-----BEGIN PUBLIC KEY-----");
    EXPECT_EQ(key.out.mid(firstKey, secondKey - firstKey), key.out.mid(secondKey)) << "the key is the certificate's";
    const auto form = runTool(QStringLiteral("openssl asn1parse -in '%1'").arg(keyFile()));
    EXPECT_TRUE(form.out.contains("prime256v1")) << "SEC 1 with the named curve: " << form.out.toStdString();
    EXPECT_TRUE(form.out.contains("cont [ 1 ]")) << "and the public point";

    // Started again: the same pair, no note.
    EXPECT_EQ(EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge edge_other")), tls);
    EXPECT_EQ(logCount(QString::fromUtf8(kCreated)), 1);
    EXPECT_EQ(logCount(QString::fromUtf8(kRegenerating)), 0);
    // The context serves the pair.
    EXPECT_EQ(tls.securityContext().localCertificate().toPem(), tls.certPem);
}

TEST_F(EdgeTlsTest, AMissingUnreadableOrMismatchedPairIsMadeAgain)
{
    // A well-formed key that belongs to a different certificate, for the case where both files
    // read but do not fit together.
    const auto another = makeBareSelfSignedIdentity(QStringLiteral("another"), 1);
    struct Case {
        const char* name;
        // What is done to the stored pair before the next start.
        std::function<void()> damage;
        // A missing file is simply made again; only a file that is present but unusable is logged
        // as a regeneration.
        bool noted;
    };
    // The cases run in this order on one folder, each damaging the pair that the case before it
    // left behind.
    const Case cases[] = {
        {"certificate removed", [this] { QFile::remove(certFile()); }, false},
        {"key removed", [this] { QFile::remove(keyFile()); }, false},
        {"certificate not PEM", [this] { writeEdgeFile(QStringLiteral("edge_cert.pem"), "garbage"); },
         true},
        {"certificate empty", [this] { writeEdgeFile(QStringLiteral("edge_cert.pem"), ""); }, true},
        {"key not PEM", [this] { writeEdgeFile(QStringLiteral("edge_key.pem"), "garbage"); }, true},
        {"key of another certificate",
         [this, &another] { writeEdgeFile(QStringLiteral("edge_key.pem"), another.keyPem); }, true},
    };
    EdgeTls before = EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge edge_1"));
    for (const auto& c : cases) {
        c.damage();
        // The log grows across the cases, so each one compares the counts before and after its own
        // start.
        const int notes = logCount(QString::fromUtf8(kRegenerating));
        const int created = logCount(QString::fromUtf8(kCreated));
        const EdgeTls after = EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge edge_1"));
        // The pin depends on the public key alone. A new one even after only the certificate was
        // removed shows that the remaining key is not reused.
        EXPECT_NE(after.pin, before.pin) << c.name;
        EXPECT_EQ(after.pin, opensslPin(certFile())) << c.name;
        EXPECT_EQ(edgeFile(QStringLiteral("edge_key.pem")), after.keyPem) << c.name;
        EXPECT_EQ(QFile::permissions(keyFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << c.name;
        EXPECT_EQ(logCount(QString::fromUtf8(kRegenerating)) - notes, c.noted ? 1 : 0) << c.name;
        EXPECT_EQ(logCount(QString::fromUtf8(kCreated)) - created, 1) << c.name;
        EXPECT_NO_THROW(after.securityContext()) << c.name;
        before = after;
    }
}

TEST_F(EdgeTlsTest, AKeyFileLeftReadableByOthersIsNarrowed)
{
    const EdgeTls tls = EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge edge_1"));
    QFile::setPermissions(keyFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Wider permissions are corrected in place: the identity stays equal, so no device has to pair
    // again.
    EXPECT_EQ(EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge edge_1")), tls);
    EXPECT_EQ(QFile::permissions(keyFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(EdgeTlsTest, APinNeedsACertificate)
{
    const auto made = makeBareSelfSignedIdentity(QStringLiteral("x"), 1);
    EXPECT_EQ(pinFromCertPem(made.certificatePem).size(), 44);
    // Written as try and catch because the message is checked too, which EXPECT_THROW does not do.
    try {
        pinFromCertPem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
        ADD_FAILURE() << "a pin without a public key";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "certificate has no SubjectPublicKeyInfo — cannot derive a pin");
    }
    // The object can be built from unusable parts; the error comes when the context is asked for,
    // even though the certificate itself is good.
    const EdgeTls unreadable{made.certificatePem, "garbage", {}};
    EXPECT_THROW(unreadable.securityContext(), std::runtime_error);
}
