/*
 * Checks how a pairing code is issued, redeemed, replaced and expired, and how the payload that
 * carries it turns into JSON text and then into a QR image. The code tests run on the fixture's
 * clock, which they advance by hand, so expiry can be tried to the millisecond. The QR tests read
 * the drawn image back and compare the result with the payload's bytes, so encoding and drawing
 * are checked together. One fixed payload serves the text and image tests.
 */
#include <QRegularExpression>

#include "edge/edge_pairing.h"
#include "edge/edge_pairing_qr.h"
#include "edge_fixture.h"
#include "support/qr_read_back.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class EdgePairingTest : public test::EdgeFolderTest {};

// Fixed values let the expected JSON be written out in full below. The pin holds '+', '/' and '=',
// which have to come through the JSON and the QR code unchanged.
const EdgePairingPayload kPayload{QStringLiteral("192.168.1.20"), 8788,
                                  QStringLiteral("n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sbwGMcpU="),
                                  QStringLiteral("K7PX2MQA"), QStringLiteral("edge_0123456789abcdef0123456789abcdef")};

}  // namespace

TEST_F(EdgePairingTest, ACodeIsEightCharactersThatReadWellAndWorksOnce)
{
    EdgePairing pairing;
    EXPECT_EQ(pairing.current(), std::nullopt);
    EXPECT_FALSE(pairing.redeem(QStringLiteral("ABCDEFGH"))) << "no code yet";
    QSet<QChar> seen;
    // 200 codes of 8 give 1600 characters, about 50 for each of the 32 symbols if they are drawn
    // evenly, so a symbol missing by chance is out of the question.
    for (int i = 0; i < 200; ++i) {
        const EdgePairingCode code = pairing.issue();
        // The classes hold 8 + 5 + 11 letters and 8 digits, 32 in all. I, O, 0 and 1 are left out
        // because they are easily mistaken for one another.
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{8}$")).match(code.code).hasMatch())
            << code.code.toStdString();
        for (const QChar c : code.code)
            seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 32) << "every character of the alphabet turns up";

    const EdgePairingCode code = pairing.issue();
    EXPECT_EQ(code.expiresAt, clock.now().toUTC().addSecs(300));
    EXPECT_EQ(pairing.current(), code);
    EXPECT_TRUE(pairing.redeem(code.code));
    EXPECT_EQ(pairing.current(), std::nullopt);
    EXPECT_FALSE(pairing.redeem(code.code)) << "used up";
}

TEST_F(EdgePairingTest, RedeemingTable)
{
    struct Case {
        const char* name;
        // Codes are random, so a row can't name its text in advance; it derives it from the code
        // just issued.
        std::function<QString(const QString&)> offered;
        std::chrono::milliseconds after;
        bool accepted;
        bool stillCurrent;
    };
    // The life of a code is half open: 299,999 ms after issue it is accepted, at 300,000 ms it is
    // refused and current() stops showing it. The row with one character off swaps the last one
    // for A, or for B if it was A already, so it differs whatever was issued.
    const Case cases[] = {
        {"right away", [](const QString& c) { return c; }, 0ms, true, false},
        {"a moment before expiry", [](const QString& c) { return c; }, 299'999ms, true, false},
        {"at expiry", [](const QString& c) { return c; }, 300'000ms, false, false},
        {"a second after expiry", [](const QString& c) { return c; }, 301'000ms, false, false},
        {"lower case", [](const QString& c) { return c.toLower(); }, 0ms, false, true},
        {"trailing blank", [](const QString& c) { return c + QLatin1Char(' '); }, 0ms, false, true},
        {"leading blank", [](const QString& c) { return QLatin1Char(' ') + c; }, 0ms, false, true},
        {"one character off", [](const QString& c) { return c.left(7) + (c.endsWith(u'A') ? u'B' : u'A'); }, 0ms, false,
         true},
        {"empty", [](const QString&) { return QString(); }, 0ms, false, true},
    };
    for (const auto& c : cases) {
        // The clock keeps its advances from row to row. That does no harm, because expiry counts
        // from the moment of this issue().
        EdgePairing pairing(std::chrono::seconds(300));
        const EdgePairingCode code = pairing.issue();
        clock.advance(c.after);
        EXPECT_EQ(pairing.redeem(c.offered(code.code)), c.accepted) << c.name;
        EXPECT_EQ(pairing.current().has_value(), c.stillCurrent) << c.name;
        // A wrong guess must not use the code up, or a typing slip would force a new one.
        if (c.stillCurrent)
            EXPECT_TRUE(pairing.redeem(code.code)) << c.name << ": the code still works";
    }
}

TEST_F(EdgePairingTest, ANewCodeReplacesTheOldAndAReinstatedOneNeverDisplacesIt)
{
    EdgePairing pairing;
    const EdgePairingCode first = pairing.issue();
    const EdgePairingCode second = pairing.issue();
    // Were the two equal, the refusal of the first code below would prove nothing.
    ASSERT_NE(first.code, second.code);
    EXPECT_FALSE(pairing.redeem(first.code));
    // second is still current here, so putting first back has no effect.
    pairing.reinstate(first);
    EXPECT_EQ(pairing.current(), second) << "a current code stays";
    EXPECT_TRUE(pairing.redeem(second.code));
    // Redeeming has left no current code, so this time the reinstated one takes the place and can
    // be redeemed once more.
    pairing.reinstate(second);
    EXPECT_EQ(pairing.current(), second);
    EXPECT_TRUE(pairing.redeem(second.code));
}

TEST_F(EdgePairingTest, PayloadTextIsCompactJsonInItsKeyOrder)
{
    EXPECT_EQ(kPayload.encode(),
              QStringLiteral(R"({"v":1,"host":"192.168.1.20","port":8788,"pin":"n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sbwGMcpU=","code":"K7PX2MQA","edge_id":"edge_0123456789abcdef0123456789abcdef"})"));
    // An unknown address keeps its key with an empty value; the key isn't dropped.
    EdgePairingPayload noAddress = kPayload;
    noAddress.host.clear();
    EXPECT_TRUE(noAddress.encode().contains(QStringLiteral(R"("host":"",)")));
}

TEST_F(EdgePairingTest, TheQrImageReadsBackAsThePayloadExactly)
{
    // The constructor both encodes and draws, so the image can be read at once.
    const EdgePairingQr qr(kPayload.encode());
    ASSERT_TRUE(qr.encoded());
    EXPECT_EQ(qr.image().size(), QSize(240, 240));
    EXPECT_EQ(test::readQrCodes(qr.image()), kPayload.encode().toUtf8());
    // The margin is white all round; the modules start at 12 pixels.
    for (int i = 0; i < 240; ++i) {
        // Four lines are scanned, 5 pixels in from each edge: 239 - 5 = 234. All lie inside the
        // 12-pixel margin.
        for (const QPoint p : {QPoint(i, 5), QPoint(5, i), QPoint(i, 234), QPoint(234, i)})
            ASSERT_EQ(qr.image().pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(qGray(qr.image().pixel(13, 13)), 0) << "the top-left finder starts at the margin";

    // Text that is not ASCII goes as its UTF-8 bytes.
    const QString arabic = QStringLiteral("{\"host\":\"مطعم\"}");
    EXPECT_EQ(test::readQrCodes(EdgePairingQr(arabic).image()), arabic.toUtf8());
}

TEST_F(EdgePairingTest, TheQrImageIsDrawnAgainOnlyWhenTheSymbolChanges)
{
    EdgePairingQr qr(kPayload.encode());
    EXPECT_EQ(qr.drawings(), 1);
    qr.setData(kPayload.encode());
    EXPECT_EQ(qr.drawings(), 1);
    EdgePairingPayload renewed = kPayload;
    // The new code is as long as the old one, so a comparison of lengths alone would miss the
    // change.
    renewed.code = QStringLiteral("ZZZZ2222");
    qr.setData(renewed.encode());
    EXPECT_EQ(qr.drawings(), 2);
    EXPECT_EQ(test::readQrCodes(qr.image()), renewed.encode().toUtf8());
}

TEST_F(EdgePairingTest, DataTooLongForAnyVersionShowsTheFallbackText)
{
    // Lower-case letters need the QR byte mode, whose largest symbol at the highest error
    // correction holds 1273 bytes; 1274 is one too many there.
    EdgePairingQr qr(QString(1274, QLatin1Char('x')));
    EXPECT_FALSE(qr.encoded());
    EXPECT_EQ(qr.image().size(), QSize(240, 240));
    int dark = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 240; ++x)
            dark += qGray(qr.image().pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 50) << "the text is drawn";
    // A tenth of the image is 5760 pixels. A symbol filling the image would darken far more, as
    // about half of its modules are dark.
    EXPECT_LT(dark, 240 * 240 / 10) << "and no symbol";
    EXPECT_TRUE(test::readQrCodes(qr.image()).isEmpty());
}
