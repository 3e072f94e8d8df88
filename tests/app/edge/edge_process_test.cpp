/*
 * Follows the TLS identity of the real edge process through its life in one long test. The first
 * start creates a key and certificate, openssl confirms them independently, and clients get
 * through with the noted pin but not with another. A plain restart must keep the pair, while
 * losing either file must lead to a new pair and a new pin. The steps build on each other, because
 * all the starts share one data folder and log.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "curl_client.h"
#include "edge_process_fixture.h"
#include "openssl_tool.h"
#include "tablet_client.h"

using namespace tillora;
using tillora::test::EdgeProcessTest;

TEST_F(EdgeProcessTest, MakesItsIdentityOnceServesThroughThePinAndMakesANewPairWhenOneIsRemoved)
{
    const quint16 port = start();
    ASSERT_NE(port, 0);
    const QString pin = notedPin();
    ASSERT_EQ(pin.size(), 44) << log().toStdString();
    EXPECT_EQ(pin, test::opensslPin(edgePath(QStringLiteral("edge_cert.pem"))));
    // Qt reports the current user's rights as User bits beside the Owner bits. With those masked
    // out, owner read and write must be all that is left, so neither group nor others can read the
    // key.
    EXPECT_EQ(QFile::permissions(edgePath(QStringLiteral("edge_key.pem"))) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // With && the key check runs after the certificate was read, and a failure of either gives a
    // non-zero exit code.
    const auto tools = test::runTool(QStringLiteral("openssl x509 -in '%1' -noout -subject && openssl ec -in '%2' -check -noout")
                                         .arg(edgePath(QStringLiteral("edge_cert.pem")), edgePath(QStringLiteral("edge_key.pem"))));
    EXPECT_EQ(tools.exitCode, 0) << tools.err.toStdString();
    EXPECT_TRUE(tools.out.contains("subject=CN = Corvath Edge edge_")) << tools.out.toStdString();

    test::TabletClient tablet(port, pin);
    const auto health = tablet.get("/edge/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    const auto me = tablet.get("/edge/v1/device/me", QStringLiteral("no-such-token"));
    EXPECT_EQ(me->status, 401);
    // Both requests went over one connection, so the 401 did not make the edge close it.
    EXPECT_EQ(tablet.connections(), 1);
    const auto byCurl = test::curlEdge(port, pin, "GET", "/edge/v1/health");
    EXPECT_EQ(byCurl.status, 200) << byCurl.error.toStdString();
    // Changing the first character to A, or to B if it was A, gives a pin of the right length that
    // is sure to differ.
    const QString otherPin = QString(pin).replace(0, 1, pin.startsWith(u'A') ? u'B' : u'A');
    // 90 is curl's exit code for a pinned public key that does not match.
    EXPECT_EQ(test::curlEdge(port, otherPin, "GET", "/edge/v1/health").exitCode, 90);
    test::TabletClient stranger(port, otherPin);
    EXPECT_THROW(stranger.get("/edge/v1/health"), test::TabletClient::PinRefused);

    // A restart keeps the pair.
    const quint16 restarted = start();
    // One creation note after two starts means the second start loaded the stored pair.
    EXPECT_EQ(log().count(QStringLiteral("edge: TLS identity created")), 1);
    test::TabletClient again(restarted, pin);
    EXPECT_EQ(again.get("/edge/v1/health")->status, 200);

    // Either file removed: a new pair, and the old pin no longer reaches it.
    for (const char* removed : {"edge_key.pem", "edge_cert.pem"}) {
        // The edge is still running at this point; start() below stops it, and the next process
        // finds the file missing. The second pass removes the certificate of the pair that the
        // first pass made.
        QFile::remove(edgePath(QString::fromLatin1(removed)));
        const QString before = notedPin();
        const quint16 renewed = start();
        const QString after = notedPin();
        EXPECT_NE(after, before) << removed;
        EXPECT_EQ(after, test::opensslPin(edgePath(QStringLiteral("edge_cert.pem")))) << removed;
        test::TabletClient old(renewed, before);
        EXPECT_THROW(old.get("/edge/v1/health"), test::TabletClient::PinRefused) << removed;
        test::TabletClient fresh(renewed, after);
        EXPECT_EQ(fresh.get("/edge/v1/health")->status, 200) << removed;
    }
}
