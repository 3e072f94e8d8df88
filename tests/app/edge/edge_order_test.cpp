/*
 * These tests pin down how an order is built from a request, changed, written out and read back,
 * with a fixed time and uuid so that results can be compared exactly. Requests are checked
 * strictly: a broken rule throws with the field and the problem. Stored records are read
 * leniently, where some bad values fall back to defaults and others make the whole record
 * unreadable. The last test covers which uuids are accepted and what minted ones look like.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "edge/edge_order.h"
#include "edge/edge_order_invalid.h"
#include "support/test_source.h"

namespace tillora {
namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC);
const QString kUuid = QStringLiteral("0b8a4f0e-6f1c-4c1e-9a51-1d2f3e4a5b6c");

// Text that does not parse gives a null value. Calling value() on that throws, so a broken fixture
// fails the test and is not passed over.
Json fixture(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return parseJson(file.readAll()).value_or(Json());
}

// Only "round" takes the path with a parent uuid; any other kind, or none, is built as an ordinary
// order.
EdgeOrder fromCase(const Json& request, const std::string& kind)
{
    if (kind == "round")
        return EdgeOrder::roundFromRequest(request, 41, 5, kNow, QStringLiteral("PARENT"), kUuid);
    return EdgeOrder::fromRequest(request, 5, kNow, kUuid, 41);
}

// One file per case: a request, and either the field and problem it fails
// with or the stored form of the order it makes.
TEST(EdgeOrderValidation, EachRequestFixtureFailsAtItsFirstBrokenRuleOrGivesItsOrder)
{
    const QDir folder(test::testSourcePath(QStringLiteral("app/edge/order_requests")));
    const QStringList names = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // A wrong path gives an empty list, and the loop would then pass without checking anything.
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Json fixtureCase = fixture(folder.filePath(name));
        const std::string kind = fixtureCase.value("kind", std::string());
        if (fixtureCase.contains("stored")) {
            const EdgeOrder order = fromCase(fixtureCase["request"], kind);
            // Compared as text, so key order and number form count too: 4 and 4.0 are equal as
            // JSON values but differ here.
            EXPECT_EQ(order.toJson().dump(), fixtureCase["stored"].dump());
            continue;
        }
        try {
            fromCase(fixtureCase["request"], kind);
            // Reached only when no exception came. The failure is not fatal, so the remaining
            // fixtures still run.
            ADD_FAILURE() << "accepted";
        } catch (const EdgeOrderInvalid& invalid) {
            EXPECT_EQ(toUtf8(invalid.field()), fixtureCase["field"].get<std::string>());
            EXPECT_EQ(toUtf8(invalid.problem()), fixtureCase["problem"].get<std::string>());
            EXPECT_EQ(invalid.toJson(), (Json{{"error", "invalid"}, {"field", fixtureCase["field"]},
                                              {"problem", fixtureCase["problem"]}}));
        }
    }
}

TEST(EdgeOrderValidation, TimesAndLengthsAtTheirBounds)
{
    const Json line{{"product_id", 1}, {"qty", 1}};
    Json request{{"type", "dine_in"}, {"items", Json::array({line})}};
    request["placed_at"] = "2026-03-05T14:05:00.000Z";  // exactly 300 s ahead
    // 14:00:00 plus 300 seconds is 14:05:00, so the limit itself is still accepted.
    EXPECT_EQ(EdgeOrder::fromRequest(request, 5, kNow, kUuid).placedAt, kNow.addSecs(300));
    request["placed_at"] = "2026-03-01";  // a date alone is a local midnight
    EXPECT_NO_THROW(EdgeOrder::fromRequest(request, 5, kNow, kUuid));
    request["placed_at"] = "2020-01-01T00:00:00Z";  // the past has no bound
    EXPECT_NO_THROW(EdgeOrder::fromRequest(request, 5, kNow, kUuid));
    // Lengths count UTF-16 units: 1000 letters outside the basic plane are
    // 2000 units.
    QString wide;
    // Each of these characters is a surrogate pair of 2 units but 4 bytes in UTF-8. The text is
    // thus 2000 units and 4000 bytes, and a limit counted in bytes would give another answer.
    for (int i = 0; i < 1000; ++i)
        wide += QString::fromUcs4(U"\U0001F600", 1);
    // Removes the time set above, so that the notes alone decide the outcome.
    request.erase("placed_at");
    request["notes"] = toUtf8(wide);
    EXPECT_NO_THROW(EdgeOrder::fromRequest(request, 5, kNow, kUuid));
    // One more letter makes 2001 units, the first length that is refused.
    request["notes"] = toUtf8(wide + u'x');
    EXPECT_THROW(EdgeOrder::fromRequest(request, 5, kNow, kUuid), EdgeOrderInvalid);
}

TEST(EdgeOrderForms, StoredAndWireFormsKeepTheirKeyOrderAndReadBack)
{
    Json request{{"type", "dine_in"}, {"table_id", 4}, {"items", Json::array({{{"product_id", 1}, {"qty", 2}}})}};
    EdgeOrder order = EdgeOrder::fromRequest(request, 5, kNow, kUuid);
    // Fields left unset in a change keep the order's present values, which is why an empty change
    // further down gives back an equal order.
    EdgeOrderChanges confirmed;
    confirmed.state = EdgeOrderSyncState::confirmed;
    confirmed.attempts = 2;
    confirmed.queuedAt = kNow.addSecs(5);
    confirmed.cloudOrderId = 77;
    confirmed.referenceNo = QStringLiteral("R-77");
    confirmed.serverTotal = Json{{"amount", 12.5}, {"currency", "SAR"}};
    confirmed.confirmedAt = kNow.addSecs(6);
    confirmed.lastError = QStringLiteral("kept?");
    confirmed.lastErrorStatus = 500;
    // Clearing wins over the error text and status set just above: neither appears in the expected
    // output.
    confirmed.clearError = true;
    order = order.copyWith(confirmed);
    // The last four keys are worked out from the order for the wire. The whole text is compared,
    // so adding, renaming or moving a key breaks this test.
    EXPECT_EQ(order.toWireJson().dump(),
              R"({"uuid":"0b8a4f0e-6f1c-4c1e-9a51-1d2f3e4a5b6c","branch_id":5,"type":"dine_in",)"
              R"("submit_action":"send_to_kitchen","placed_at":"2026-03-05T14:00:00.000Z",)"
              R"("items":[{"product_id":1,"qty":2}],"table_id":4,"state":"confirmed","revision":1,"attempts":2,)"
              R"("queued_at":"2026-03-05T14:00:05.000Z","cloud_order_id":77,"reference_no":"R-77",)"
              R"("server_total":{"amount":12.5,"currency":"SAR"},"confirmed_at":"2026-03-05T14:00:06.000Z",)"
              R"("priced":true,"server_confirmed":true,"editable":false,"outstanding":false})");
    EXPECT_EQ(EdgeOrder::tryParse(order.toJson()), order);

    EdgeOrderChanges away;
    // Clearing wins here too: the table becomes empty, neither the former 4 nor the new 9.
    away.clearTable = true;
    away.tableId = 9;
    const EdgeOrder noTable = order.copyWith(away);
    EXPECT_FALSE(noTable.tableId);
    EXPECT_EQ(noTable.copyWith({}), noTable);

    // The same request while still local, for contrast: editable and outstanding are true and
    // priced is false, the reverse of the confirmed order above.
    const Json local = EdgeOrder::fromRequest(request, 5, kNow, kUuid).toWireJson();
    EXPECT_EQ(local["editable"], true);
    EXPECT_EQ(local["outstanding"], true);
    EXPECT_EQ(local["priced"], false);
}

TEST(EdgeOrderForms, StoredRecordsAreReadLeniently)
{
    const Json line{{"product_id", 1}, {"qty", 1}};
    // The unknown type does not make the record unreadable, and the missing submit action is
    // filled in with "send_to_kitchen".
    const Json base{{"uuid", toUtf8(kUuid)}, {"branch_id", 5}, {"type", "weird"}, {"placed_at", "2026-03-05T14:00:00Z"},
                    {"items", Json::array({line})}};
    Json record = base;
    // Four values that are wrong but tolerated: the unknown state reads as local, the revision
    // given as text becomes 1, and the fractional-form table id and the bad queue time are
    // dropped.
    record["state"] = "sleeping";
    record["revision"] = "3";
    record["table_id"] = 4.0;
    record["queued_at"] = "soon";
    const auto read = EdgeOrder::tryParse(record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->state, EdgeOrderSyncState::local);
    EXPECT_EQ(read->revision, 1);
    EXPECT_FALSE(read->tableId);
    EXPECT_FALSE(read->queuedAt);
    EXPECT_EQ(read->submitAction, u"send_to_kitchen");

    // Breaks one key of a readable record at a time, so a failure can be traced to that key. A
    // discarded value stands for leaving the key out.
    const auto unreadable = [&](const char* key, Json value) {
        Json broken = base;
        if (value.is_discarded())
            broken.erase(key);
        else
            broken[key] = std::move(value);
        return !EdgeOrder::tryParse(broken).has_value();
    };
    // A state of the wrong JSON type makes the record unreadable, unlike the unknown name
    // "sleeping" above, which falls back to local.
    EXPECT_TRUE(unreadable("state", 3));
    // One bad line is enough to lose the whole record; it is not dropped from the list on its own.
    EXPECT_TRUE(unreadable("items", Json::array({{{"product_id", 1}, {"qty", 0}}})));
    EXPECT_TRUE(unreadable("uuid", Json(Json::value_t::discarded)));
    EXPECT_TRUE(unreadable("branch_id", "5"));
    EXPECT_TRUE(unreadable("placed_at", "never"));
    EXPECT_FALSE(EdgeOrder::tryParse(Json::array()).has_value());
}

TEST(EdgeOrderUuid, TheRuleAndMintedUuids)
{
    EXPECT_TRUE(EdgeOrder::isValidUuid(kUuid));
    EXPECT_TRUE(EdgeOrder::isValidUuid(kUuid.toUpper()));
    // Version 1 and a capital variant letter pass as well, so the rule is wider than the form
    // minted below.
    EXPECT_TRUE(EdgeOrder::isValidUuid(QStringLiteral("0b8a4f0e-6f1c-1c1e-Ba51-1d2f3e4a5b6c")));
    // In turn: empty, version 6, variant 7, no hyphens, a path, a trailing newline and a letter
    // that is not hexadecimal. The newline case matters because "$" in a regular expression also
    // matches just before a final newline.
    for (const char* bad : {"", "0b8a4f0e-6f1c-6c1e-9a51-1d2f3e4a5b6c", "0b8a4f0e-6f1c-4c1e-7a51-1d2f3e4a5b6c",
                            "0b8a4f0e6f1c4c1e9a511d2f3e4a5b6c", "../../../identity", "0b8a4f0e-6f1c-4c1e-9a51-1d2f3e4a5b6c\n",
                            "0b8a4f0e-6f1c-4c1e-9a51-1d2f3e4a5b6g"})
        EXPECT_FALSE(EdgeOrder::isValidUuid(QString::fromLatin1(bad))) << bad;
    // Minted uuids are held to a narrower form than accepted ones: version 4 and lower case only.
    const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString minted = EdgeOrder::mintUuid();
        EXPECT_TRUE(v4.match(minted).hasMatch()) << minted.toStdString();
        EXPECT_TRUE(EdgeOrder::isValidUuid(minted));
        seen.insert(minted);
    }
    // A set drops duplicates, so a size of 200 means no uuid was minted twice.
    EXPECT_EQ(seen.size(), 200);
}

}  // namespace
}  // namespace tillora
