/*
 * Exercises the paired-device store against a real devices.json in the fixture's edge folder. The
 * tests come at the file from both sides: add() writes it and the bytes are compared, or hand-made
 * bytes are written and load() has to sort them out. A token leaves add() in the clear, the file
 * holds its digest, and authenticate() gets from a token back to a device by comparing digests.
 * The fixture supplies the clock and the log, so times can be compared exactly and notes counted.
 */
#include <QDir>
#include <QRegularExpression>

#include "edge/edge_devices.h"
#include "edge_fixture.h"
#include "files/file_error.h"

using namespace tillora;

namespace {

class EdgeDevicesTest : public test::EdgeFolderTest {
protected:
    // Built as text rather than through toJson(), so the loader is checked against a fixed format
    // and not against its own writer. Nothing is escaped, and extra is pasted in before the
    // closing brace, so it must start with a comma, as in ,"revoked_at":"never".
    static QByteArray record(const char* id, const QString& token, const char* extra = "")
    {
        return QByteArray(R"({"device_id":")") + id + R"(","name":"Tab","token_hash":")" +
               EdgeDeviceStore::hashToken(token).toLatin1() + R"(","paired_at":"2026-01-02T03:04:05.000Z")" + extra +
               "}";
    }
};

}  // namespace

TEST_F(EdgeDevicesTest, PairingWritesTheDeviceWithItsTokenKeptOnlyAsADigest)
{
    EdgeDeviceStore store = EdgeDeviceStore::load();
    EXPECT_TRUE(store.devices().isEmpty());
    const PairedDevice first = store.add(QStringLiteral("  Table tablet  "));
    // Trimming leaves nothing of this name, so the default name checked below takes its place.
    const PairedDevice second = store.add(QStringLiteral(" \t "));

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^dev_[0-9a-f]{16}$")).match(first.device.deviceId).hasMatch());
    // 43 base64url characters and one = are the encoding of 32 bytes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}=$")).match(first.token).hasMatch())
        << first.token.toStdString();
    EXPECT_EQ(first.device.name, QStringLiteral("Table tablet"));
    EXPECT_EQ(second.device.name, QStringLiteral("Plattiq device"));
    EXPECT_EQ(first.device.tokenHash, EdgeDeviceStore::hashToken(first.token));
    EXPECT_EQ(first.device.pairedAt, clock.now().toUTC());
    EXPECT_NE(first.token, second.token);
    // The well-known SHA-256 example fixes both the algorithm and the lower-case hex form. If
    // either changed, the digests already in a devices file would stop matching their tokens.
    EXPECT_EQ(EdgeDeviceStore::hashToken(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    const QByteArray file = *edgeFile(QStringLiteral("devices.json"));
    EXPECT_FALSE(file.contains(first.token.toLatin1())) << "no token in the clear";
    // Compared byte for byte: a compact array in the order of pairing.
    EXPECT_EQ(file, QByteArray("[") + first.device.toJson().dump().c_str() + "," + second.device.toJson().dump().c_str() + "]");
    EXPECT_EQ(first.device.toJson().dump(),
              QStringLiteral(R"({"device_id":"%1","name":"Table tablet","token_hash":"%2","paired_at":"2026-03-05T14:00:00.000Z"})")
                  .arg(first.device.deviceId, first.device.tokenHash)
                  .toStdString());
    // The public form leaves out the digest and states revocation as a plain boolean, while the
    // file form above has no revocation key at all for an active device.
    EXPECT_EQ(first.device.toPublicJson().dump(),
              QStringLiteral(R"({"device_id":"%1","name":"Table tablet","paired_at":"2026-03-05T14:00:00.000Z","revoked":false})")
                  .arg(first.device.deviceId)
                  .toStdString());
    EXPECT_EQ(logCount(QStringLiteral("edge: device paired ") + first.device.deviceId), 1);

    // A second store built from the file alone must accept both tokens, as after a restart.
    const EdgeDeviceStore reloaded = EdgeDeviceStore::load();
    EXPECT_EQ(reloaded.devices(), store.devices());
    EXPECT_EQ(reloaded.authenticate(first.token), first.device);
    EXPECT_EQ(reloaded.authenticate(second.token), second.device);
}

TEST_F(EdgeDevicesTest, ADeviceThatCannotBeWrittenIsNotPaired)
{
    EdgeDeviceStore store;
    const PairedDevice kept = store.add(QStringLiteral("kept"));
    // A folder in the file's place makes the rename fail.
    QFile::remove(edgePath(QStringLiteral("devices.json")));
    QDir().mkpath(edgePath(QStringLiteral("devices.json")));
    EXPECT_THROW(store.add(QStringLiteral("lost")), FileError);
    // The failed add() must leave the list in memory as it was. Otherwise the device would be
    // known to this store but gone after the next load.
    EXPECT_EQ(store.devices(), QList<EdgeDevice>{kept.device});
    EXPECT_EQ(logCount(QStringLiteral("edge: device paired")), 1);
}

TEST_F(EdgeDevicesTest, LoadingKeepsTheElementsThatReadAsDevices)
{
    const QString token = QStringLiteral("token-a");
    struct Case {
        const char* name;
        QByteArray file;
        QStringList ids;
        // True only for text that isn't JSON. Valid JSON of the wrong shape gives no devices and
        // no note.
        bool noted;
    };
    // An element needs a text device_id, a text token_hash and a paired_at that parses. One that
    // fails is skipped without affecting its neighbours: [1, dev_b] still yields dev_b. A bad
    // revoked_at doesn't cost the element its place.
    const Case cases[] = {
        {"two", "[" + record("dev_a", token) + "," + record("dev_b", "t2") + "]", {"dev_a", "dev_b"}, false},
        {"an object instead of an array", record("dev_a", token), {}, false},
        {"empty array", "[]", {}, false},
        {"no id", R"([{"name":"x","token_hash":"00","paired_at":"2026-01-02T03:04:05Z"}])", {}, false},
        {"id not text", R"([{"device_id":1,"token_hash":"00","paired_at":"2026-01-02T03:04:05Z"}])", {}, false},
        {"hash not text", R"([{"device_id":"d","token_hash":0,"paired_at":"2026-01-02T03:04:05Z"}])", {}, false},
        {"time that doesn't parse", R"([{"device_id":"d","token_hash":"00","paired_at":"soon"}])", {}, false},
        {"not an object, then a device", "[1," + record("dev_b", "t2") + "]", {"dev_b"}, false},
        {"bad revoked time is none", "[" + record("dev_a", token, R"(,"revoked_at":"never")") + "]", {"dev_a"}, false},
        {"not JSON", "[{", {}, true},
    };
    for (const auto& c : cases) {
        writeEdgeFile(QStringLiteral("devices.json"), c.file);
        // The log keeps growing over the cases, so each one is judged by the difference it makes.
        const int notes = logCount(QStringLiteral("edge: devices file unreadable — treating as no paired devices"));
        const EdgeDeviceStore store = EdgeDeviceStore::load();
        QStringList ids;
        for (const auto& device : store.devices())
            ids << device.deviceId;
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(logCount(QStringLiteral("edge: devices file unreadable — treating as no paired devices")) - notes,
                  c.noted ? 1 : 0)
            << c.name;
        EXPECT_EQ(edgeFile(QStringLiteral("devices.json")), c.file) << c.name << ": not rewritten on loading";
    }

    // 06:04:05 at +03:00 is 03:04:05 UTC, the time expected below. The numeric name is converted,
    // where a numeric id or hash would drop the element.
    writeEdgeFile(QStringLiteral("devices.json"), R"([{"device_id":"d","token_hash":"00","paired_at":"2026-01-02T06:04:05+03:00","name":7}])");
    const EdgeDevice device = EdgeDeviceStore::load().devices().value(0);
    EXPECT_EQ(device.name, QStringLiteral("7")) << "the name's text form";
    EXPECT_EQ(device.pairedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(device.revokedAt, std::nullopt);
}

TEST_F(EdgeDevicesTest, ATokenFindsItsActiveDeviceOnly)
{
    const QString token = QStringLiteral("token-a");
    const QString upperHash = EdgeDeviceStore::hashToken(QStringLiteral("upper")).toUpper();
    // The order of the elements matters. dev_revoked and dev_late share one digest, with the
    // revoked one in front, and dev_first and dev_second share another. The two-character digest
    // of dev_short must not disturb the search for the other tokens.
    writeEdgeFile(QStringLiteral("devices.json"),
                  "[" + record("dev_revoked", QStringLiteral("revoked"), R"(,"revoked_at":"2026-02-01T00:00:00Z")") + "," +
                      record("dev_first", token) + "," + record("dev_second", token) + "," +
                      record("dev_late", QStringLiteral("revoked")) + "," +
                      R"({"device_id":"dev_upper","token_hash":")" + upperHash.toLatin1() +
                      R"(","paired_at":"2026-01-02T03:04:05Z"},)" +
                      R"({"device_id":"dev_short","token_hash":"ab","paired_at":"2026-01-02T03:04:05Z"}])");
    const EdgeDeviceStore store = EdgeDeviceStore::load();
    struct Case {
        QString token;
        std::optional<QString> device;
    };
    // The last row shows that a token is taken exactly as given: a trailing space isn't trimmed
    // away.
    const Case cases[] = {
        {token, QStringLiteral("dev_first")},             // the first equal hash decides
        {QStringLiteral("revoked"), std::nullopt},        // and a revoked one ends the search
        {QStringLiteral("upper"), std::nullopt},          // an upper-case stored hash never matches
        {QStringLiteral("unknown"), std::nullopt},
        {QString(), std::nullopt},
        {token + QLatin1Char(' '), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = store.authenticate(c.token);
        EXPECT_EQ(found ? std::optional<QString>(found->deviceId) : std::nullopt, c.device) << c.token.toStdString();
    }
    // Loading keeps the file's order, so index 0 is dev_revoked.
    const EdgeDevice revoked = store.devices().value(0);
    EXPECT_TRUE(revoked.isRevoked());
    EXPECT_EQ(revoked.toPublicJson()["revoked"], true);
    // The file gave this time without milliseconds. Writing it out again adds .000, the same form
    // as paired_at.
    EXPECT_EQ(revoked.toJson()["revoked_at"], "2026-02-01T00:00:00.000Z");
}
