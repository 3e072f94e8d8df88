#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "data/local/customers_table.h"
#include "json/json.h"

namespace tillora {

// What a search text asks for by phone: its digits, its significant digits
// and its tail (see country_dial_codes.h).
struct CustomerQuery {
    QString digits;
    QString significant;
    QString tail;

    static CustomerQuery of(const QString& text);
};

// One customer the picker lists: a server customer from the register's
// list, or one stored on this till.
struct CustomerEntry {
    std::optional<qint64> id;  // negative: known only on this till
    QString uuid;              // empty for a customer known only from the server
    QString name;
    QString phone;
    QString address;
    bool pendingSync = false;  // on this till, not yet given a server id
    Json raw;                  // what the register is handed when the row is picked
    QString lowerName;
    QString digits;
    QString tail;

    // Fills the derived fields; builds `raw` from the fields when it is null.
    static CustomerEntry make(std::optional<qint64> id, QString uuid, QString name, QString phone, QString address,
                              bool pendingSync, Json raw = Json());

    // Whether the entry is shown for `search` (trimmed, lower case) and the
    // query made from it: by name, then by phone digits in any script.
    bool matches(const QString& search, const CustomerQuery& query) const;
};

// The picker's list: customers made on this till that the server list does
// not hold yet (by id, uuid or phone), then the server list in its order,
// without duplicates by id, uuid or phone tail. Not sorted.
std::vector<CustomerEntry> mergeCustomerEntries(const Json& serverCustomers, const std::vector<CustomerRow>& localRows);

// The entries that `search` shows (every entry for a blank search), in order.
std::vector<const CustomerEntry*> filterCustomerEntries(const std::vector<CustomerEntry>& entries,
                                                        const QString& search);

// The merge kept until one of its inputs changes (by identity), so that each
// keystroke only filters.
class MergedCustomers {
public:
    const std::vector<CustomerEntry>& entriesFor(std::shared_ptr<const Json> serverCustomers,
                                                 std::shared_ptr<const std::vector<CustomerRow>> localRows);
    // Goes up each time the merge runs again.
    quint64 generation() const { return generation_; }

private:
    std::shared_ptr<const Json> server_;
    std::shared_ptr<const std::vector<CustomerRow>> local_;
    std::vector<CustomerEntry> entries_;
    bool made_ = false;
    quint64 generation_ = 0;
};

}  // namespace tillora
