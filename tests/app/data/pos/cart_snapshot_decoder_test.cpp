#include "data/pos/cart_snapshot_decoder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/test_source.h"

namespace tillora {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

struct Outcome {
    std::vector<std::string> snapshots;  // compact JSON, so key order and number kinds count
    bool failed = false;
};

// The stream in pieces cut at `cuts` (ascending byte offsets), then its end.
Outcome decode(const QByteArray& stream, const std::vector<qsizetype>& cuts)
{
    Outcome outcome;
    CartSnapshotDecoder decoder;
    const auto deliver = [&](Json snapshot) { outcome.snapshots.push_back(snapshot.dump()); };
    try {
        qsizetype from = 0;
        for (qsizetype cut : cuts) {
            decoder.feed(QByteArrayView(stream).sliced(from, cut - from), deliver);
            from = cut;
        }
        decoder.feed(QByteArrayView(stream).sliced(from), deliver);
        decoder.finish();
    } catch (const EventStreamDecodeError&) {
        outcome.failed = true;
    }
    return outcome;
}

// Each folder of fixtures/customer_display_streams holds the raw bytes of one
// connection (stream.txt), the snapshots they deliver (snapshots.json) and,
// when the bytes end the connection with an error, a file "error". Each is
// read whole, cut once at every byte, and a byte at a time: line ends,
// UTF-8 sequences and events split anywhere read the same.
TEST(CartSnapshotDecoderTest, EachRecordedStreamDeliversItsSnapshotsHoweverItIsCut)
{
    const QDir cases(test::testSourcePath(QStringLiteral("app/data/pos/fixtures/customer_display_streams")));
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray stream = readFile(cases.filePath(name + QStringLiteral("/stream.txt")));
        std::vector<std::string> expected;
        for (const Json& snapshot : Json::parse(readFile(cases.filePath(name + QStringLiteral("/snapshots.json")))))
            expected.push_back(snapshot.dump());
        const bool fails = QFile::exists(cases.filePath(name + QStringLiteral("/error")));

        std::vector<std::vector<qsizetype>> cuttings{{}};
        for (qsizetype at = 1; at < stream.size(); ++at)
            cuttings.push_back({at});
        std::vector<qsizetype> everyByte;
        for (qsizetype at = 1; at < stream.size(); ++at)
            everyByte.push_back(at);
        cuttings.push_back(everyByte);

        for (const auto& cuts : cuttings) {
            const Outcome outcome = decode(stream, cuts);
            EXPECT_EQ(outcome.snapshots, expected) << "cut at " << (cuts.empty() ? -1 : cuts.front())
                                                   << (cuts.size() > 1 ? " and every byte" : "");
            EXPECT_EQ(outcome.failed, fails);
        }
    }
}

}  // namespace
}  // namespace tillora
