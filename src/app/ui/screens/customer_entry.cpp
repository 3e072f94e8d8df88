/*
 * Builds the list of customers for the picker from the server's JSON and the rows stored on this
 * till, and filters it by a search text. mergeCustomerEntries() drops local rows the server list
 * already covers and then removes duplicates; CustomerEntry::make() prepares the lower-case name
 * and phone digits once, so that matches() just compares strings. MergedCustomers keeps the last
 * merge and repeats it when an input pointer changes. The filter returns pointers into that kept
 * list, so they are good only until the next merge.
 */
#include "ui/screens/customer_entry.h"

#include <unordered_set>

#include "data/pos/local_customer_id.h"
#include "ui/country_dial_codes.h"

namespace tillora {

namespace {

// A phone key (tail) shorter than this never tells two customers apart or together.
constexpr qsizetype kPhoneKeyDigits = 6;
// A query's tail is compared either way only from this many digits.
constexpr qsizetype kQueryTailDigits = 7;

// Gives no id for a value that is not a number; a real number loses its fraction, so 12.0 becomes
// 12.
std::optional<qint64> idOf(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
    const double real = value.get<double>();
    // Beyond 64 bits (or not finite) it is no id the till can hold.
    if (!(real > -9.2e18 && real < 9.2e18))
        return std::nullopt;
    return qint64(real);
}

QString phoneKeyOf(const QString& phone)
{
    return phoneTail(phone);
}

// The de-duplication of the merge: each key is recorded as it is tested.
class SeenKeys {
public:
    // Empty uuids and phone tails under 6 digits are not compared, or all customers without a
    // phone would count as one. The tests stop at the first key already seen: an entry with a new
    // id 5 but a known uuid is refused, and 5 stays recorded.
    bool admits(const CustomerEntry& entry)
    {
        if (entry.id && !ids_.insert(*entry.id).second)
            return false;
        if (!entry.uuid.isEmpty() && !uuids_.insert(entry.uuid).second)
            return false;
        if (entry.tail.size() >= kPhoneKeyDigits && !tails_.insert(entry.tail).second)
            return false;
        return true;
    }

private:
    std::unordered_set<qint64> ids_;
    std::unordered_set<QString> uuids_;
    std::unordered_set<QString> tails_;
};

}  // namespace

// Uses the same digit and tail functions as CustomerEntry::make(), so that both sides of a
// comparison are in the same form.
CustomerQuery CustomerQuery::of(const QString& text)
{
    CustomerQuery query;
    query.digits = phoneDigits(text);
    query.significant = phoneSignificantDigits(text);
    query.tail = phoneTail(text);
    return query;
}

CustomerEntry CustomerEntry::make(std::optional<qint64> id, QString uuid, QString name, QString phone, QString address,
                                  bool pendingSync, Json raw)
{
    CustomerEntry entry;
    entry.id = id;
    entry.uuid = std::move(uuid);
    entry.name = std::move(name);
    entry.phone = std::move(phone);
    entry.address = std::move(address);
    entry.pendingSync = pendingSync;
    if (raw.is_null()) {
        raw = Json::object();
        raw["id"] = id ? Json(*id) : Json();
        raw["name"] = toUtf8(entry.name);
        raw["phone"] = toUtf8(entry.phone);
        raw["address"] = toUtf8(entry.address);
        // The uuid goes into the built JSON just for a negative id, that of a customer without a
        // server id.
        if (!entry.uuid.isEmpty() && id && *id < 0)
            raw["uuid"] = toUtf8(entry.uuid);
    }
    entry.raw = std::move(raw);
    // The parameters have been moved from by now, so the derived fields must be read from the
    // entry.
    entry.lowerName = entry.name.toLower();
    entry.digits = phoneDigits(entry.phone);
    entry.tail = phoneTail(entry.phone);
    return entry;
}

bool CustomerEntry::matches(const QString& search, const CustomerQuery& query) const
{
    if (!search.isEmpty() && lowerName.contains(search))
        return true;
    // Needed because contains() is true for an empty string: a search by letters alone would
    // otherwise match every entry.
    if (query.digits.isEmpty())
        return false;
    if (digits.contains(query.digits))
        return true;
    if (query.significant != query.digits && !query.significant.isEmpty() && digits.contains(query.significant))
        return true;
    // The tails are compared both ways, so a stored number shorter than the typed one is found
    // too: the entry tail 12345 lies within the query tail 9912345. An empty entry tail is refused
    // first, as it would lie within any query.
    if (query.tail.size() < kQueryTailDigits || tail.isEmpty())
        return false;
    return tail.contains(query.tail) || query.tail.contains(tail);
}

// A local row without a server id is dropped when the server list has its uuid or its phone key; a
// row with one is judged by that id alone. With server id 7 listed, a local row for 7 goes, a row
// for 9 stays as synced, and a row without an id stays as pending.
std::vector<CustomerEntry> mergeCustomerEntries(const Json& serverCustomers, const std::vector<CustomerRow>& localRows)
{
    const Json emptyList = Json::array();
    const Json& server = serverCustomers.is_array() ? serverCustomers : emptyList;

    // What the server list already holds.
    std::unordered_set<qint64> serverIds;
    std::unordered_set<QString> serverUuids;
    std::unordered_set<QString> serverPhoneKeys;
    for (const Json& customer : server) {
        const std::optional<qint64> id = idOf(jsonMember(customer, "id"));
        // A server record without a positive id hides no local row, neither by uuid nor by phone.
        // It can still be listed by the second loop.
        if (!id || *id < 1)
            continue;
        serverIds.insert(*id);
        if (const QString uuid = jsonText(jsonMember(customer, "uuid")); !uuid.isEmpty())
            serverUuids.insert(uuid);
        if (const QString key = phoneKeyOf(jsonText(jsonMember(customer, "phone"))); key.size() >= kPhoneKeyDigits)
            serverPhoneKeys.insert(key);
    }

    std::vector<CustomerEntry> entries;
    entries.reserve(localRows.size() + server.size());
    SeenKeys seen;
    for (const CustomerRow& row : localRows) {
        const QString phone = row.phone.value_or(QString());
        if (!row.serverId) {
            if (serverUuids.contains(row.uuid))
                continue;
            if (const QString key = phoneKeyOf(phone); key.size() >= kPhoneKeyDigits && serverPhoneKeys.contains(key))
                continue;
        } else if (serverIds.contains(*row.serverId)) {
            continue;
        }
        // A row not yet synced gets an id derived from its uuid, so it has one to be told apart
        // by.
        const qint64 id = row.serverId ? *row.serverId : localCustomerId(row.uuid);
        CustomerEntry entry = CustomerEntry::make(id, row.uuid, row.name, phone, row.address.value_or(QString()),
                                                  !row.serverId.has_value());
        if (seen.admits(entry))
            entries.push_back(std::move(entry));
    }
    for (const Json& customer : server) {
        CustomerEntry entry = CustomerEntry::make(
            idOf(jsonMember(customer, "id")), jsonText(jsonMember(customer, "uuid")),
            jsonText(jsonMember(customer, "name")), jsonText(jsonMember(customer, "phone")),
            jsonText(jsonMember(customer, "address")), false, customer.is_object() ? customer : Json::object());
        if (seen.admits(entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

// Keeps the order of the entries, which the picker's showRows() relies on when it pairs the result
// with its tiles.
std::vector<const CustomerEntry*> filterCustomerEntries(const std::vector<CustomerEntry>& entries,
                                                        const QString& search)
{
    const QString wanted = search.trimmed().toLower();
    std::vector<const CustomerEntry*> shown;
    shown.reserve(entries.size());
    if (wanted.isEmpty()) {
        for (const CustomerEntry& entry : entries)
            shown.push_back(&entry);
        return shown;
    }
    const CustomerQuery query = CustomerQuery::of(wanted);
    for (const CustomerEntry& entry : entries) {
        if (entry.matches(wanted, query))
            shown.push_back(&entry);
    }
    return shown;
}

const std::vector<CustomerEntry>& MergedCustomers::entriesFor(std::shared_ptr<const Json> serverCustomers,
                                                              std::shared_ptr<const std::vector<CustomerRow>> localRows)
{
    // made_ is needed for the first call: two null inputs equal the initial members, yet no merge
    // has run. Holding the shared pointers also keeps the old inputs alive, so a new list cannot
    // turn up at the same address and pass for the old one.
    if (made_ && serverCustomers == server_ && localRows == local_)
        return entries_;
    static const Json none = Json::array();
    static const std::vector<CustomerRow> noRows;
    entries_ = mergeCustomerEntries(serverCustomers ? *serverCustomers : none, localRows ? *localRows : noRows);
    server_ = std::move(serverCustomers);
    local_ = std::move(localRows);
    made_ = true;
    ++generation_;
    return entries_;
}

}  // namespace tillora
