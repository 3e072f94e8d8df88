// Suppliers as the back office reads them: one supplier with the summary of
// its dealings, its purchases page by page, and payments against a purchase,
// which lower what the purchase and the supplier owe.
#include "cloud/supplier_endpoints.h"

#include <algorithm>
#include <cmath>

#include <QString>

#include "cloud/cloud_endpoints.h"
#include "cloud/resource_endpoints.h"

namespace tillora::cloud {

namespace {

// The decimals money() shows by default. recordPayment rounds and compares with a factor of 1000,
// which is this same three places, so the two have to change together.
constexpr int kPrecision = 3;

// "12.500 JOD", as the cloud formats the restaurant's currency.
Json money(double amount, const char* currency = "JOD", int precision = kPrecision)
{
    // Fixed notation keeps the trailing zeros, so 12.5 reads "12.500" with three places and
    // "12.50" with two. Just the text is rounded; "amount" carries the double as it came in.
    const QString number = QString::number(amount, 'f', precision);
    const std::string formatted = std::string(currency) == "USD" ? "$" + toUtf8(number)
                                                                  : toUtf8(number) + " " + currency;
    return Json{{"amount", amount}, {"formatted", formatted}, {"currency", currency}, {"precision", precision}};
}

// A money value in the purchase's currency with its dollar equivalent.
Json converted(double amount)
{
    // Multiplying by 141, rounding and then dividing by 100 applies a rate of 1.41 and rounds to
    // whole cents in one go: 40 becomes 5640, then 56.4, shown as "$56.40".
    return Json{{"original", money(amount)}, {"converted", money(std::round(amount * 141.0) / 100.0, "USD", 2)}};
}

Json status(const char* id, const char* name)
{
    return Json{{"id", id}, {"name", name}};
}

// Derives the status from the two amounts, so seeded purchases and later payments follow one rule.
// The test for nothing due comes first, which makes a purchase with a total of 0 paid; 30 due of
// 80 is partially paid, and a due equal to the total is unpaid.
Json paymentStatus(double due, double total)
{
    if (due <= 0)
        return status("paid", "Paid");
    if (due < total)
        return status("partially_paid", "Partially paid");
    return status("unpaid", "Unpaid");
}

// Reads both money forms: with an "original" object the amount is taken from there, otherwise from
// the value itself. An amount that is not a number counts as 0, so callers can add and compare
// without checking.
double amountOf(const Json& value)
{
    const Json& original = jsonMember(value, "original");
    const Json& amount = jsonMember(original.is_object() ? original : value, "amount");
    return amount.is_number() ? amount.get<double>() : 0.0;
}

// Writes `amount` into a money value of the same form (with its converted part).
Json sameFormAs(const Json& value, double amount)
{
    // The form of the old value decides the form of the new one, so a payment changes the figures
    // of a purchase but not the shape the till has to read. The dollar part is recalculated from
    // the new amount where there was one.
    if (jsonMember(value, "original").is_object()) {
        Json changed = value;
        changed["original"] = money(amount);
        if (jsonMember(value, "converted").is_object())
            changed["converted"] = money(std::round(amount * 141.0) / 100.0, "USD", 2);
        return changed;
    }
    return money(amount);
}

// Lets a stored id be compared with the text from the path: the number 7 dumps as "7", while a
// string id is used as it is, since dump() would put quotes around it.
std::string idText(const Json& id)
{
    return id.is_string() ? id.get<std::string>() : id.dump();
}

// The result points into the stored array, so it must not be kept across a change to the list.
// Null means no supplier has this id.
Json* supplierById(CloudState& state, const std::string& id)
{
    for (Json& record : resource_state::records(state, "suppliers")) {
        if (idText(jsonMember(record, "id")) == id)
            return &record;
    }
    return nullptr;
}

// Turns the stored "branch_id" into the object shown to the till. No branch gives null; an id
// missing from "branches" still gives an object, with its name null, so the reference stays
// visible.
Json branchOf(CloudState& state, const Json& record)
{
    const Json& id = jsonMember(record, "branch_id");
    if (id.is_null())
        return nullptr;
    for (const Json& branch : jsonMember(state.data, "branches")) {
        if (jsonMember(branch, "id") == id)
            return Json{{"id", id}, {"name", jsonMember(branch, "name")}};
    }
    return Json{{"id", id}, {"name", nullptr}};
}

// Shared by the summary and by recordPayment, so a purchase that is left out of the sums also
// refuses payments. Statuses other than the two named here count, "in_transit" among them.
bool counts(const Json& purchase)
{
    const std::string code = jsonText(jsonMember(jsonMember(purchase, "status"), "id")).toStdString();
    return code != "draft" && code != "cancelled";
}

// The summary of everything bought from `supplierId` (drafts and cancelled
// purchases left out).
Json summaryOf(CloudState& state, const Json& supplierId)
{
    double purchased = 0, outstanding = 0;
    qint64 count = 0, unpaid = 0;
    std::string last;
    // With the seeded data, supplier 1 has 101 (draft) and 102 (cancelled) skipped and 103 to 107
    // counted: 289.5 purchased, 175.25 outstanding and therefore 114.25 paid, over 5 purchases.
    for (const Json& purchase : supplier_state::purchases(state)) {
        if (jsonMember(purchase, "supplier_id") != supplierId || !counts(purchase))
            continue;
        const double total = amountOf(jsonMember(purchase, "total"));
        const double due = amountOf(jsonMember(purchase, "due"));
        purchased += total;
        outstanding += due;
        ++count;
        // A partly paid purchase is unpaid here too: of supplier 1's five, just 105 has nothing
        // due, which leaves 4.
        if (due > 0)
            ++unpaid;
        // Dates written as year-month-day sort as text in order of time, so the greatest string is
        // the latest date. It stays empty when no purchase counts.
        last = std::max(last, purchase.value("created_at", std::string()));
    }
    return Json{{"total_purchased", converted(purchased)},
                {"total_paid", converted(purchased - outstanding)},
                {"outstanding", converted(outstanding)},
                {"purchases_count", count},
                {"unpaid_purchases_count", unpaid},
                {"last_purchase_at", last}};
}

bool withoutSummary(CloudState& state, const Json& id)
{
    // A list of supplier ids in the state switches the summary off for those suppliers. When the
    // list is absent, showSupplier adds a summary for everyone.
    const Json& none = jsonMember(state.data, "suppliers_without_summary");
    return none.is_array() && std::find(none.begin(), none.end(), id) != none.end();
}

CloudReply showSupplier(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // A copy: reading other parts of the document may add members to it.
    const Json* found = supplierById(call.state, toUtf8(call.param(QStringLiteral("id"))));
    if (!found)
        return CloudReply::json(404, Json{{"message", "Supplier not found."}});
    const Json record = *found;
    Json shown = record;
    // The reply carries "branch" as an object in place of the bare id. The change is made on the
    // copy, so the stored record keeps the "branch_id" that branchOf reads next time.
    shown.erase("branch_id");
    shown["branch"] = branchOf(call.state, record);
    if (!withoutSummary(call.state, jsonMember(record, "id")))
        shown["summary"] = summaryOf(call.state, jsonMember(record, "id"));
    return CloudReply::json(200, Json{{"body", shown}});
}

CloudReply listTransactions(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json* record = supplierById(call.state, toUtf8(call.param(QStringLiteral("id"))));
    if (!record)
        return CloudReply::json(404, Json{{"message", "Supplier not found."}});
    // Copied for the same reason as in showSupplier: purchases() below may add its member to the
    // document.
    const Json supplierId = jsonMember(*record, "id");
    const QString wanted = call.request.queryValue(QStringLiteral("filters[payment_status]")).value_or(QString());
    Json found = Json::array();
    for (const Json& purchase : supplier_state::purchases(call.state)) {
        if (jsonMember(purchase, "supplier_id") != supplierId)
            continue;
        const Json& payment = jsonMember(purchase, "payment_status");
        // A missing or empty filter lets everything through. Drafts and cancelled purchases are
        // listed as well, although the summary leaves them out; "partially_paid" for supplier 1
        // leaves just 104 as seeded.
        if (!wanted.isEmpty() && jsonText(jsonMember(payment, "id")) != wanted)
            continue;
        Json shown = purchase;
        // The owner's id and the payments are bookkeeping of this state, so they are taken out of
        // the copy and stay in the stored purchase.
        shown.erase("supplier_id");
        shown.erase("payments");
        found.push_back(std::move(shown));
    }
    return CloudReply::page(call.request, found, 100);
}

CloudReply recordPayment(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const std::string id = toUtf8(call.param(QStringLiteral("id")));
    // Points at the stored purchase so that the payment changes it in place. Nothing below adds to
    // the purchase list, which keeps the pointer good to the end.
    Json* purchase = nullptr;
    for (Json& candidate : supplier_state::purchases(call.state)) {
        if (idText(jsonMember(candidate, "id")) == id)
            purchase = &candidate;
    }
    if (!purchase)
        return CloudReply::json(404, Json{{"message", "Purchase not found."}});
    const Json body = call.body();
    const Json& amount = jsonMember(body, "amount");
    // The amount must be a JSON number; the text "5" is refused like 0 or a negative value. The
    // fields are checked before the purchase's status, so a bad amount on a draft is reported as a
    // bad amount.
    if (!amount.is_number() || amount.get<double>() <= 0)
        return CloudReply::invalid("amount", "The amount must be greater than 0.");
    const std::string method = body.value("method", std::string());
    if (method.empty())
        return CloudReply::invalid("method", "The method field is required.");
    if (!counts(*purchase))
        return CloudReply::json(422, Json{{"message", "This purchase takes no payments."}});
    const double due = amountOf(jsonMember(*purchase, "due"));
    const double paid = amount.get<double>();
    // Amounts are compared in the currency's smallest unit.
    if (std::llround(paid * 1000) > std::llround(due * 1000))
        return CloudReply::invalid("amount", "The amount may not be greater than the amount due.");
    // Rounding to thousandths removes the remainder binary subtraction can leave. Without it, a
    // purchase paid off in parts could keep a tiny amount due and never become "paid". Paying
    // 20.25 of 120.5 leaves 100.25.
    const double left = std::round((due - paid) * 1000) / 1000;
    (*purchase)["due"] = sameFormAs(jsonMember(*purchase, "due"), left);
    (*purchase)["payment_status"] = paymentStatus(left, amountOf(jsonMember(*purchase, "total")));
    Json payment = body;
    // Payments are numbered from 1 within their purchase, by the size before this one is added. An
    // "id" sent in the body is overwritten; its other fields are stored and returned as sent.
    payment["id"] = qint64((*purchase)["payments"].size() + 1);
    (*purchase)["payments"].push_back(payment);
    return CloudReply::json(201, Json{{"body", payment}});
}

}  // namespace

namespace supplier_state {

Json& purchases(CloudState& state)
{
    // Indexing creates the member on first use, and anything but an array is replaced by an empty
    // one, so callers can loop or append at once. The reference is to the live state.
    Json& list = state.data["supplier_purchases"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

void seed(CloudState& state)
{
    struct Contact {
        const char* name;
        const char* phone;
        const char* email;
        const char* address;
        int branch;  // 0: none
    };
    // The order matters: these rows get the ids 1 to 5, and the purchases below, as well as the
    // list of suppliers without a summary, refer to suppliers by those numbers.
    const Contact named[] = {
        {"Fresh Farms", "+962 6 555 0101", "orders@freshfarms.jo", "Airport Road, Amman", 1},
        {"Harbour Fish Co.", "+962 3 201 7788", "", "", 2},
        {"Grain House", "", "sales@grainhouse.jo", "", 0},
        {"Olive Grove Oils", "", "", "", 0},
        {"مخبز الأمل", "+962 7 9000 1234", "", "", 1},
    };
    Json list = Json::array();
    qint64 id = 1;
    for (const Contact& c : named) {
        Json row{{"id", id++}, {"name", c.name}, {"phone", c.phone}, {"email", c.email}, {"address", c.address}};
        row["branch_id"] = c.branch ? Json(c.branch) : Json();
        list.push_back(std::move(row));
    }
    state.data["suppliers_without_summary"] = Json::array({2});
    // Carries on from id 6 to 33 with filler rows. Even ids go to branch 1 and odd ones to branch
    // 2.
    for (; id <= 33; ++id) {
        const std::string n = std::to_string(id);
        list.push_back(Json{{"id", id},
                            {"name", "Supplier " + std::string(id < 10 ? "0" : "") + n},
                            {"phone", "+962 6 400 00" + n},
                            {"email", "supplier" + n + "@example.jo"},
                            {"address", ""},
                            {"branch_id", 1 + id % 2}});
    }
    resource_state::records(state, "suppliers") = std::move(list);
    // One more than the last id above; it has to move with the number of suppliers.
    state.data["_next_ids"]["suppliers"] = 34;

    Json& all = purchases(state);
    // Starting from an empty array keeps a second seeding from doubling the purchases.
    all = Json::array();
    // The plain total is used just for the payment status, so it must equal the amount inside the
    // total's money value; recordPayment later reads that value instead.
    const auto purchase = [&all](qint64 purchaseId, qint64 supplier, const char* reference, Json receiving,
                                 double total, Json totalValue, Json dueValue, const char* expected,
                                 const char* created, int branch) {
        Json row{{"id", purchaseId}, {"supplier_id", supplier}};
        // A null reference leaves the member out altogether instead of storing null, and the
        // expected date is treated the same way. A branch of 0, in contrast, is stored as null.
        if (reference)
            row["reference_number"] = reference;
        // Read before dueValue is moved into the row further down; afterwards its amount could no
        // longer be relied on.
        const double due = amountOf(dueValue);
        row["status"] = std::move(receiving);
        row["payment_status"] = paymentStatus(due, total);
        row["total"] = std::move(totalValue);
        row["due"] = std::move(dueValue);
        if (expected)
            row["expected_at"] = expected;
        row["created_at"] = created;
        row["branch"] = branch ? Json{{"id", branch}, {"name", branch == 1 ? "Downtown" : "Harbour"}} : Json();
        row["payments"] = Json::array();
        all.push_back(std::move(row));
    };
    purchase(101, 1, "PO-0101", status("draft", "Draft"), 40, converted(40), converted(40), "2026-12-30",
             "2026-12-20", 1);
    purchase(102, 1, "PO-0102", status("cancelled", "Cancelled"), 25, converted(25), converted(25), nullptr,
             "2026-12-18", 1);
    purchase(103, 1, "PO-0103", status("received", "Received"), 120.5, converted(120.5), converted(120.5),
             "2026-12-16", "2026-12-15", 1);
    // The due is a plain money object while the total has a converted part, so a payment here
    // exercises the plain form in sameFormAs. With 30 due of 80 it starts as partially paid.
    purchase(104, 1, "PO-0104", status("partially_received", "Partially received"), 80,
             Json{{"original", money(80)}, {"converted", money(80)}}, money(30), nullptr, "2026-12-12", 2);
    purchase(105, 1, "PO-0105", status("received", "Received"), 64.25, money(64.25), money(0), nullptr,
             "2026-12-10", 0);
    purchase(106, 1, nullptr, status("received", "Received"), 15, converted(15), converted(15), nullptr,
             "2026-12-08", 1);
    purchase(107, 1, "PO-0107", status("in_transit", "In transit"), 9.75, converted(9.75), converted(9.75),
             "2026-12-29", "2026-12-05", 1);
    // Gives ids 200 to 231, references GH-1000 to GH-1031 and totals from 10 to 41, with nothing
    // due. The day is n % 28 + 1, padded to two digits: n = 8 is the 9th, n = 27 the 28th, and n =
    // 28 starts again at the 1st.
    for (qint64 n = 0; n < 32; ++n) {
        const std::string reference = "GH-" + std::to_string(1000 + n);
        const std::string created = "2026-11-" + std::string(n % 28 < 9 ? "0" : "") + std::to_string(n % 28 + 1);
        purchase(200 + n, 3, reference.c_str(), status("received", "Received"), 10 + double(n), converted(10 + double(n)),
                 converted(0), nullptr, created.c_str(), 1);
    }
}

}  // namespace supplier_state

void registerSupplierEndpoints(CloudRoutes& routes)
{
    // The "{id}" in each path is the name the handlers pass to call.param(). In the payments route
    // it is a purchase's id, in the other two a supplier's.
    routes.api(QStringLiteral("GET"), QStringLiteral("suppliers/{id}"), showSupplier);
    routes.api(QStringLiteral("GET"), QStringLiteral("suppliers/{id}/transactions"), listTransactions);
    routes.api(QStringLiteral("POST"), QStringLiteral("purchases/{id}/payments"), recordPayment);
}

}  // namespace tillora::cloud
