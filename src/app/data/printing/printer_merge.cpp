/*
 * Merges back-office printers into the till's list and counts what happened. For each back-office
 * row, matchOf looks for the till printer it stands for; merged then settles that printer field by
 * field, or added makes a new one when there is no match. The link stored on each till printer is
 * the base of the three-way comparison: it tells a value the staff changed from one that is merely
 * old. The set of claimed ids runs through the whole loop and at the end shows which till printers
 * no row stood for.
 */
#include "data/printing/printer_merge.h"

#include <algorithm>
#include <optional>
#include <set>

namespace tillora {

// Three rows with one added and two unchanged give false; three rows all unchanged give true,
// because nothing was added or updated.
bool PrinterImportReport::hasCaveats() const
{
    return (total == 0 && otherBranch == 0) || withoutRole > 0 || keptLocal > 0 || otherBranch > 0 ||
           (added == 0 && updated == 0);
}

namespace {

// Only a missing value or an empty text is blank. A number or flag that is present counts as set,
// even 0 or false, so it can be kept against the back office.
template <class T>
bool blank(const std::optional<T>& value)
{
    if (!value)
        return true;
    if constexpr (std::is_same_v<T, QString>)
        return value->isEmpty();
    else
        return false;
}

// One field of the three-way merge: the till's value `till`, the value it
// was last imported with `last` (only with a link), the back office's `next`.
template <class T>
std::optional<T> pick(const std::optional<T>& till, bool linked, const std::optional<T>& last,
                      const std::optional<T>& next, qint64& keptLocal)
{
    // Equal values come first so that agreement is never counted as kept. With last 9100 and next
    // 9200, a till value of 9100 becomes 9200, while 9300 stays and adds one to keptLocal. Without
    // a link there is no base, so any differing till value that is not blank stays.
    if (till == next)
        return till;
    if (linked && till == last)
        return next;  // the till never changed it
    if (blank(till))
        return next;
    ++keptLocal;
    return till;
}

template <class T>
T pickValue(const T& till, bool linked, const std::optional<T>& last, const T& next, qint64& keptLocal)
{
    // The dereference holds because both sides go in filled and pick returns one of them.
    return *pick(std::optional<T>(till), linked, last, std::optional<T>(next), keptLocal);
}

// Decides between updated and unchanged, and through those counters whether the import commits the
// list at all.
bool sameSettings(const ReceiptPrinter& a, const ReceiptPrinter& b)
{
    return a.name == b.name && a.role == b.role && a.connection == b.connection && a.host == b.host &&
           a.port == b.port && a.kitchenId == b.kitchenId && a.widthDots == b.widthDots && a.active == b.active;
}

ReceiptPrinter merged(const ReceiptPrinter& p, const BackOfficePrinter& b, qint64& keptLocal)
{
    const bool linked = p.backOffice.has_value();
    const BackOfficeLink last = p.backOffice.value_or(BackOfficeLink{});
    const auto lastOf = [&](const auto& field) { return linked ? field : std::nullopt; };

    ReceiptPrinter out = p;
    out.name = pickValue(p.name, linked, lastOf(last.name), b.name, keptLocal);
    // A row without a role says nothing about role or active, so the till keeps both as they are.
    if (b.role) {
        out.role = pickValue(p.role, linked, lastOf(last.role), *b.role, keptLocal);
        out.active = pickValue(p.active, linked, linked ? std::optional<bool>(last.active) : std::nullopt, b.active,
                               keptLocal);
    }
    // Host and port belong to network printers; one connected another way keeps its own values.
    if (p.connection == PrinterConnection::network) {
        out.host = pick(p.host, linked, lastOf(last.host), b.host, keptLocal);
        out.port = pickValue(p.port, linked, lastOf(last.port), b.port, keptLocal);
    }
    out.widthDots = pickValue(p.widthDots, linked, lastOf(last.widthDots), b.widthDots, keptLocal);
    out.kitchenId = pick(p.kitchenId, linked, lastOf(last.kitchenId), b.kitchenId, keptLocal);
    if (out.kitchenId != p.kitchenId)
        out.categoryIds.clear();  // the categories were the old kitchen's
    // The link takes the back office's values even for fields the till kept, so the next import
    // compares against what was last offered.
    out.backOffice = b.link();
    return out;
}

// Builds a till printer from a row that matched none. A device id already in the list, for
// instance on a printer linked to another row, gives way to the back-office id: row 7 then becomes
// "bo-7".
ReceiptPrinter added(const BackOfficePrinter& b, const std::vector<ReceiptPrinter>& result)
{
    const QString localId = b.localId();
    const bool taken = std::any_of(result.begin(), result.end(),
                                   [&](const ReceiptPrinter& printer) { return printer.id == localId; });
    ReceiptPrinter printer;
    printer.id = (!b.deviceId || b.deviceId->isEmpty() || taken) ? QStringLiteral("bo-") + QString::number(b.id)
                                                                  : *b.deviceId;
    printer.name = b.name;
    printer.role = b.role.value_or(PrinterRole::cashier);
    printer.connection = PrinterConnection::network;
    printer.host = b.host;
    printer.port = b.port;
    printer.kitchenId = b.kitchenId;
    printer.widthDots = b.widthDots;
    printer.active = b.active && b.role.has_value();  // a printer without a role waits switched off
    printer.backOffice = b.link();
    return printer;
}

// The till printer `b` stands for, by the first rule that finds one: its
// link, its device id, or the same network address.
std::vector<ReceiptPrinter>::iterator matchOf(std::vector<ReceiptPrinter>& result, const BackOfficePrinter& b,
                                              const std::set<QString>& claimed)
{
    auto found = std::find_if(result.begin(), result.end(), [&](const ReceiptPrinter& p) {
        return p.backOffice && p.backOffice->id == b.id;
    });
    if (found != result.end())
        return found;
    // The device id and address rules look only at printers without a link, so a row can't take
    // over a printer that belongs to another row.
    if (b.deviceId) {
        found = std::find_if(result.begin(), result.end(),
                             [&](const ReceiptPrinter& p) { return !p.backOffice && p.id == *b.deviceId; });
        if (found != result.end())
            return found;
    }
    if (b.host && !b.host->isEmpty()) {
        found = std::find_if(result.begin(), result.end(), [&](const ReceiptPrinter& p) {
            // The role must agree too when the row has one, so a kitchen row does not take a
            // cashier printer at the same address.
            return !p.backOffice && !claimed.contains(p.id) && p.connection == PrinterConnection::network &&
                   p.host == b.host && p.port == b.port && (!b.role || p.role == *b.role);
        });
    }
    return found;
}

}  // namespace

MergedPrinters mergeBackOfficePrinters(const std::vector<ReceiptPrinter>& till,
                                       const std::vector<BackOfficePrinter>& backOffice, qint64 otherBranch)
{
    MergedPrinters out{till, {}};
    auto& result = out.printers;
    auto& report = out.report;
    std::set<QString> claimed;
    for (const BackOfficePrinter& b : backOffice) {
        if (!b.role)
            ++report.withoutRole;
        const auto match = matchOf(result, b, claimed);
        if (match == result.end()) {
            // This may move the vector's storage, so `match` must not be used after it; the loop
            // goes straight to the next row.
            result.push_back(added(b, result));
            claimed.insert(result.back().id);
            ++report.added;
            continue;
        }
        // keptLocal adds up fields, not printers: one printer with its own name and port counts
        // two.
        ReceiptPrinter next = merged(*match, b, report.keptLocal);
        if (sameSettings(next, *match))
            ++report.unchanged;
        else
            ++report.updated;
        claimed.insert(next.id);
        *match = std::move(next);
    }
    report.total = qint64(backOffice.size());
    report.otherBranch = otherBranch;
    // Counts till printers that no row matched and that carry no link from an earlier import.
    report.localOnly = std::count_if(result.begin(), result.end(), [&](const ReceiptPrinter& p) {
        return !claimed.contains(p.id) && !p.backOffice;
    });
    return out;
}

}  // namespace tillora
