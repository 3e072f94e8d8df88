// The picker's merge and filter, from the cases in fixtures/customer_entries:
// customers and queries in, entries out.

#include <gtest/gtest.h>

#include <QStringList>

#include "data/pos/local_customer_id.h"
#include "support/json_fixture.h"
#include "support/test_source.h"
#include "ui/screens/customer_entry.h"

namespace tillora {
namespace {

// Reads one case file by name from the customer_entries folder in the test sources.
Json fixture(const char* name)
{
    return test::readJsonFile(test::testSourcePath(QStringLiteral("app/ui/screens/fixtures/customer_entries/") +
                                                   QLatin1String(name)));
}

// Builds the till's own rows from a fixture. Each row must have a uuid and a name, which are read
// without a check. The other keys may be left out, and the field then keeps its default, so a row
// without server_id stands for a customer that has not synced.
std::vector<CustomerRow> localRows(const Json& rows)
{
    std::vector<CustomerRow> local;
    for (const Json& row : rows) {
        CustomerRow customer;
        customer.uuid = jsonText(row["uuid"]);
        if (row.contains("server_id"))
            customer.serverId = row["server_id"].get<qint64>();
        customer.name = jsonText(row["name"]);
        if (row.contains("phone"))
            customer.phone = jsonText(row["phone"]);
        if (row.contains("address"))
            customer.address = jsonText(row["address"]);
        local.push_back(customer);
    }
    return local;
}

// "local" in a fixture stands for the id this till gives the uuid.
Json withLocalIds(Json value, const QString& uuid)
{
    // The object check comes first because value() throws on anything else, and a raw entry need
    // not be an object. A missing id reads as null and is left alone. The value is a copy, so the
    // fixture stays unchanged.
    if (value.is_object() && value.value("id", Json()) == "local")
        value["id"] = localCustomerId(uuid);
    return value;
}

TEST(CustomerEntriesTest, TheMergeListsEachCustomerOnceInItsOrder)
{
    const Json cases = fixture("merge.json");
    // With no cases the loop below would run zero times and the test would pass without checking
    // anything.
    ASSERT_FALSE(cases.empty());
    for (const Json& c : cases) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const std::vector<CustomerEntry> entries = mergeCustomerEntries(c["server"], localRows(c["local"]));
        const Json& expected = c["entries"];
        // Fatal on purpose: the loop indexes both lists with the same counter.
        ASSERT_EQ(entries.size(), expected.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const CustomerEntry& entry = entries[i];
            const Json want = withLocalIds(expected[i], jsonText(expected[i]["uuid"]));
            SCOPED_TRACE(entry.name.toStdString());
            // An expected entry without an id must have none, which is different from an id of
            // zero.
            EXPECT_EQ(entry.id, want.contains("id") ? std::optional<qint64>(want["id"].get<qint64>()) : std::nullopt);
            EXPECT_EQ(entry.uuid, jsonText(want["uuid"]));
            EXPECT_EQ(entry.name, jsonText(want["name"]));
            EXPECT_EQ(entry.phone, jsonText(want["phone"]));
            EXPECT_EQ(entry.address, jsonText(want["address"]));
            EXPECT_EQ(entry.pendingSync, want["pending"].get<bool>());
            // The marker inside raw is replaced using the entry's own uuid, which has just been
            // compared with the expected one. The dump is printed because a mismatch in nested
            // JSON is hard to see otherwise.
            EXPECT_EQ(entry.raw, withLocalIds(want["raw"], entry.uuid)) << entry.raw.dump();
        }
    }
}

TEST(CustomerEntriesTest, ALocalIdIsTheSaleEnginesNegativeOneForTheSameUuid)
{
    const qint64 id = localCustomerId(QStringLiteral("5b1d7c9e-0f6a-4e59-9d0e-1c1a2b3c4d99"));
    EXPECT_LT(id, 0);
    // The id is -1 minus a 31-bit number, so it runs from -1 down to -2147483648. It is therefore
    // never zero or positive, and it still fits a signed 32-bit integer.
    EXPECT_GE(id, -1 - qint64(0x7fffffff));
    EXPECT_EQ(id, localCustomerId(QStringLiteral("5b1d7c9e-0f6a-4e59-9d0e-1c1a2b3c4d99")));
    EXPECT_NE(id, localCustomerId(QStringLiteral("5b1d7c9e-0f6a-4e59-9d0e-1c1a2b3c4d98")));
    // FNV-1a of the empty text is 0x811C9DC5; its low 31 bits give the id.
    EXPECT_EQ(localCustomerId(QString()), -1 - qint64(0x811C9DC5u & 0x7fffffffu));
}

TEST(CustomerEntriesTest, ASearchFindsNamesAndPhonesInAnyDigitScript)
{
    const Json fixtureData = fixture("matches.json");
    const std::vector<CustomerEntry> entries = mergeCustomerEntries(fixtureData["customers"], {});
    // Makes sure that the merge kept every customer. One lost here would otherwise look like a
    // search that failed to find it.
    ASSERT_EQ(entries.size(), fixtureData["customers"].size());
    for (const Json& query : fixtureData["queries"]) {
        const QString search = jsonText(query["search"]);
        SCOPED_TRACE(search.toStdString());
        QStringList shown;
        for (const CustomerEntry* entry : filterCustomerEntries(entries, search))
            shown << entry->name;
        QStringList expected;
        for (const Json& name : query["shown"])
            expected << jsonText(name);
        // Whole lists are compared, so a match in the wrong place fails as well as a missing or an
        // extra one.
        EXPECT_EQ(shown, expected);
    }
}

TEST(CustomerEntriesTest, TheMergeRunsAgainOnlyWhenAnInputIsANewList)
{
    auto server = std::make_shared<const Json>(Json::array({Json{{"id", 1}, {"name", "Rana"}}}));
    auto local = std::make_shared<const std::vector<CustomerRow>>();
    MergedCustomers merged;
    // The address of the returned list is kept. The same address together with an unchanged
    // generation shows that the second call reused the earlier merge.
    const std::vector<CustomerEntry>* first = &merged.entriesFor(server, local);
    const quint64 generation = merged.generation();
    EXPECT_EQ(&merged.entriesFor(server, local), first);
    EXPECT_EQ(merged.generation(), generation) << "a keystroke only filters";

    // An equal list under another identity is a change.
    merged.entriesFor(std::make_shared<const Json>(*server), local);
    EXPECT_EQ(merged.generation(), generation + 1);
    CustomerRow row;
    row.uuid = QStringLiteral("u1");
    row.name = QStringLiteral("Huda");
    auto more = std::make_shared<const std::vector<CustomerRow>>(std::vector<CustomerRow>{row});
    // Both inputs differ from the previous call, as the server list is the first object again and
    // the local list is new. That is still a single merge, so the generation rises by one and not
    // by two.
    const auto& entries = merged.entriesFor(server, more);
    EXPECT_EQ(merged.generation(), generation + 2);
    ASSERT_EQ(entries.size(), 2u);
    // The till's own unsynced customer comes before the one from the server.
    EXPECT_EQ(entries[0].name, QStringLiteral("Huda"));
}

}  // namespace
}  // namespace tillora
