#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "curl_client.h"
#include "openssl_tool.h"
#include "support/run_task.h"
#include "tablet_client.h"

using namespace tillora;

namespace {

// The real tillora_pos in the edge role, with its support folder in a
// temporary folder of its own.
class EdgeProcessTest : public ::testing::Test {
protected:
    ~EdgeProcessTest() override { stop(); }

    QString store() const { return data_.path() + QStringLiteral("/com.corvath/Tillora"); }
    QString edgePath(const QString& name) const { return store() + QStringLiteral("/edge/") + name; }
    QString log() const
    {
        QFile file(store() + QStringLiteral("/tillora-edge-diagnostics.log"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Starts the edge and waits for its listening note; the bound port.
    quint16 start()
    {
        stop();
        const qsizetype listenedBefore = log().count(QStringLiteral("edge: listening on"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data_.path());
        environment.insert(QStringLiteral("HOME"), data_.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("TILLORA_EDGE"));
        environment.remove(QStringLiteral("TILLORA_CUSTOMER_DISPLAY"));
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(environment);
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->start(QStringLiteral(TILLORA_POS_PATH), {QStringLiteral("--edge"), QStringLiteral("--port"), QStringLiteral("0")});
        const bool listening = test::waitUntil(
            [&] { return log().count(QStringLiteral("edge: listening on")) > listenedBefore; }, std::chrono::seconds(60));
        EXPECT_TRUE(listening) << "no listening note; output: " << process_->readAll().toStdString() << "\n"
                               << log().toStdString();
        const auto matches = QRegularExpression(QStringLiteral("edge: listening on 0\\.0\\.0\\.0:(\\d+) \\(https\\)"))
                                 .globalMatch(log());
        quint16 port = 0;
        for (auto it = matches; it.hasNext();)
            port = static_cast<quint16>(it.next().captured(1).toUInt());
        return port;
    }

    void stop()
    {
        if (!process_)
            return;
        process_->terminate();
        if (!process_->waitForFinished(10'000)) {
            process_->kill();
            process_->waitForFinished(5'000);
        }
        process_.reset();
    }

    // The last pin the edge noted for a new pair.
    QString notedPin() const
    {
        const auto matches = QRegularExpression(QStringLiteral("edge: TLS identity created, pin (\\S{44})")).globalMatch(log());
        QString pin;
        for (auto it = matches; it.hasNext();)
            pin = it.next().captured(1);
        return pin;
    }

    QTemporaryDir data_;
    std::unique_ptr<QProcess> process_;
};

}  // namespace

TEST_F(EdgeProcessTest, MakesItsIdentityOnceServesThroughThePinAndMakesANewPairWhenOneIsRemoved)
{
    const quint16 port = start();
    ASSERT_NE(port, 0);
    const QString pin = notedPin();
    ASSERT_EQ(pin.size(), 44) << log().toStdString();
    EXPECT_EQ(pin, test::opensslPin(edgePath(QStringLiteral("edge_cert.pem"))));
    EXPECT_EQ(QFile::permissions(edgePath(QStringLiteral("edge_key.pem"))) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    EXPECT_EQ(tablet.connections(), 1);
    const auto byCurl = test::curlEdge(port, pin, "GET", "/edge/v1/health");
    EXPECT_EQ(byCurl.status, 200) << byCurl.error.toStdString();
    const QString otherPin = QString(pin).replace(0, 1, pin.startsWith(u'A') ? u'B' : u'A');
    EXPECT_EQ(test::curlEdge(port, otherPin, "GET", "/edge/v1/health").exitCode, 90);
    test::TabletClient stranger(port, otherPin);
    EXPECT_THROW(stranger.get("/edge/v1/health"), test::TabletClient::PinRefused);

    // A restart keeps the pair.
    const quint16 restarted = start();
    EXPECT_EQ(log().count(QStringLiteral("edge: TLS identity created")), 1);
    test::TabletClient again(restarted, pin);
    EXPECT_EQ(again.get("/edge/v1/health")->status, 200);

    // Either file removed: a new pair, and the old pin no longer reaches it.
    for (const char* removed : {"edge_key.pem", "edge_cert.pem"}) {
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
