/*
 * Answers the expense calls (list, detail, form choices, creation, payments) from records kept as
 * JSON in the cloud's state. The choices and the expenses are seeded on first use by meta() and
 * expenses(), so handlers reach them through these two and never through the raw keys. Creating an
 * expense or recording a payment ends in settle(), which keeps the paid and due amounts and the
 * status in step with the total. Expenses stay newest first. References into the state are
 * fragile, because adding a key can move its contents; the order of the calls in the handlers
 * depends on that.
 */
#include "cloud/expense_endpoints.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QLocale>
#include <QRegularExpression>

#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_money.h"

namespace tillora::cloud {

namespace expense_state {

namespace {

// The seeded expenses have the ids 1 to this number, and the id counter continues one above it.
constexpr qint64 kSeeded = 35;

Json choice(const Json& id, const char* name)
{
    return Json{{"id", id}, {"name", name}};
}

// Positions matter as well as ids: seedExpense picks categories, suppliers and branches by index,
// so reordering or shortening these lists changes or breaks the seeded rows.
Json seedMeta()
{
    return Json{
        {"categories", Json::array({choice(1, "Rent"), choice(2, "Utilities"), choice(3, "Supplies"),
                                    choice(4, "Maintenance")})},
        {"suppliers", Json::array({choice(1, "Fresh Farms"), choice(2, "City Gas")})},
        {"branches", Json::array({choice(1, "Downtown"), choice(2, "Harbour")})},
        {"payment_methods", Json::array({choice("cash", "Cash"), choice("card", "Card"),
                                         choice("bank_transfer", "Bank transfer")})},
        {"payment_statuses", Json::array({choice("unpaid", "Unpaid"), choice("partially_paid", "Partially paid"),
                                          choice("paid", "Paid")})},
        {"payment_sources", Json::array({choice("cashier_drawer", "Cashier drawer"),
                                         choice("administration", "Administration")})},
    };
}

// Ids are compared as JSON values, so the string "2" does not find the number 2. The result points
// into `list` and is valid only as long as the list is.
const Json* inList(const Json& list, const Json& id)
{
    for (const Json& item : list) {
        if (item.value("id", Json()) == id)
            return &item;
    }
    return nullptr;
}

std::string statusLabel(const std::string& status)
{
    if (status == "paid")
        return "Paid";
    if (status == "partially_paid")
        return "Partially paid";
    return "Unpaid";
}

// An empty label means the source is unknown, which is how recordPayment recognises one to refuse.
std::string sourceLabel(const std::string& source)
{
    return source == "cashier_drawer" ? "Cashier drawer" : source == "administration" ? "Administration" : "";
}

// Also knows "cheque" and "other", which the form's choices do not list. An empty label means an
// unknown method, and recordPayment refuses it.
std::string methodLabel(const std::string& method)
{
    static const std::map<std::string, std::string> labels = {
        {"cash", "Cash"}, {"card", "Card"}, {"bank_transfer", "Bank transfer"}, {"cheque", "Cheque"}, {"other", "Other"}};
    const auto found = labels.find(method);
    return found == labels.end() ? "" : found->second;
}

// An expense without a branch counts as branch 1, so its amounts are in that branch's currency.
qint64 branchOf(const Json& expense)
{
    const Json& branch = expense.value("branch", Json());
    return branch.is_object() ? branch.value("id", qint64(1)) : 1;
}

// Paid, due and the payment status from the total and the payments.
void settle(Json& expense, double paid)
{
    const qint64 branch = branchOf(expense);
    const double total = amountOf(expense["total"]);
    const double due = std::max(0.0, total - paid);
    // Nothing paid is tested first, so a total of 0 without a payment is "unpaid" although nothing
    // is due. With a total of 210 and 105 paid, 105 is due and the status is "partially_paid".
    const std::string status = paid <= 0 ? "unpaid" : due <= 0 ? "paid" : "partially_paid";
    expense["paid_amount"] = money(paid, branch);
    expense["due_amount"] = money(due, branch);
    expense["payment_status"] = status;
    expense["payment_status_label"] = statusLabel(status);
}

Json payment(qint64 id, double amount, qint64 branch, const std::string& method, const std::string& source,
    const std::string& paidAt, const std::string& by, const std::string& notes)
{
    Json made = {{"id", id},
                 {"amount", money(amount, branch)},
                 {"method", method},
                 {"method_label", methodLabel(method)},
                 {"source", source},
                 {"source_label", sourceLabel(source)},
                 {"paid_at", paidAt},
                 {"created_by", {{"name", by}}}};
    made["notes"] = notes.empty() ? Json() : Json(notes);
    return made;
}

// Derives the row from remainders of `i`, so the same seeds come out every time. Row 5 is in
// branch 2 with 150 and no tax, half paid with 75; row 6 is in branch 1 with 160 plus 8 tax, fully
// paid with 168.
Json seedExpense(CloudState& state, qint64 i)
{
    // A copy, because nextId below may add a key to the state and move the lists.
    const Json lists = meta(state);
    const qint64 branch = i % 5 == 0 ? 2 : 1;
    const double amount = 100.0 + 10.0 * double(i);
    const double tax = i % 2 == 0 ? amount * 0.05 : 0.0;
    const double total = amount + tax;
    Json expense = {{"id", i}};
    expense["category"] = i % 7 == 0 ? Json() : lists["categories"][size_t(i % 4)];
    expense["supplier"] = i % 2 == 1 ? lists["suppliers"][size_t(i % 2)] : Json();
    expense["branch"] = lists["branches"][size_t(branch - 1)];
    expense["reference"] = i % 14 == 0 ? Json() : Json("EXP-" + std::to_string(1000 + i));
    // The day runs from 01 to 28, so it exists in every month: row 28 gets 2026-12-28 and row 29
    // starts again at 2026-12-01.
    expense["expense_date"] = QStringLiteral("2026-12-%1").arg(1 + (i - 1) % 28, 2, 10, QLatin1Char('0')).toStdString();
    expense["due_date"] = i % 3 == 1 ? Json("2027-01-15") : Json();
    expense["amount"] = money(amount, branch);
    expense["tax_amount"] = money(tax, branch);
    expense["total"] = money(total, branch);
    expense["status"] = "approved";
    expense["status_label"] = "Approved";
    expense["payment_method"] = "cash";
    expense["payment_method_label"] = "Cash";
    expense["source"] = i % 2 == 0 ? "cashier_drawer" : "administration";
    expense["notes"] = i % 4 == 0 ? Json("Monthly") : Json();
    expense["approved_by"] = {{"name", "Omar Manager"}};
    expense["created_at"] = expense["expense_date"].get<std::string>() + " 09:30";
    Json payments = Json::array();
    double paid = 0;
    if (i % 3 == 0) {
        paid = total;
    } else if (i % 3 == 2) {
        // Rounded to a whole amount: row 8 has a total of 189, so 95 is paid and 94 stays due.
        // Rows with remainder 1 pay nothing and are the ones with a due date.
        paid = std::round(total / 2);
    }
    // Unpaid rows get an empty list and use up no payment id.
    if (paid > 0)
        payments.push_back(payment(state.nextId("expense_payments"), paid, branch, "cash",
                                   expense["source"].get<std::string>(), expense["expense_date"].get<std::string>(),
                                   "Omar Manager", ""));
    expense["payments"] = payments;
    // Needs the total and the branch in place, and has to run before the label is erased below,
    // because it writes that label.
    settle(expense, paid);
    // Some rows leave the label to the till.
    if (i % 4 == 1)
        expense.erase("payment_status_label");
    return expense;
}

// The row of a list: the record without its payments.
Json rowOf(const Json& expense)
{
    Json row = expense;
    row.erase("payments");
    return row;
}

// Looks for the text in the reference, the category's name, the supplier's name and the notes,
// ignoring case. A field that is null or not a string just does not match.
bool matches(const Json& expense, const QString& search)
{
    const auto has = [&search](const Json& value) {
        return value.is_string() && QString::fromStdString(value.get<std::string>()).contains(search, Qt::CaseInsensitive);
    };
    const auto name = [](const Json& value) { return value.is_object() ? value.value("name", Json()) : Json(); };
    return has(expense.value("reference", Json())) || has(name(expense.value("category", Json())))
           || has(name(expense.value("supplier", Json()))) || has(expense.value("notes", Json()));
}

// Only a JSON number counts; the string "12.5" gives nothing, the same as a missing value.
std::optional<double> number(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

}  // namespace

// Always formats in English with two decimals: 1234.5 becomes "1,234.50 SAR", or "$1,234.50" for
// branch 2, whose answer has no "currency". "amount" keeps the unrounded number.
Json money(double amount, qint64 branchId)
{
    const QString fixed = QLocale(QLocale::English).toString(amount, 'f', 2);
    if (branchId == 2)
        return Json{{"formatted", ("$" + fixed).toStdString()}, {"amount", amount}, {"precision", 2}};
    return Json{{"formatted", (fixed + " SAR").toStdString()}, {"amount", amount}, {"precision", 2}, {"currency", "SAR"}};
}

// Seeds only while the key is null, so lists put there beforehand are kept.
Json& meta(CloudState& state)
{
    Json& lists = state.data["expense_meta"];
    if (lists.is_null())
        lists = seedMeta();
    return lists;
}

Json& expenses(CloudState& state)
{
    // The document's objects keep their keys in a vector: no reference into
    // it is held while a key may be added.
    if (state.data["expenses"].is_null()) {
        meta(state);
        Json seeded = Json::array();
        // Counts down so that the highest id comes first, the order createExpense keeps by
        // inserting at the front.
        for (qint64 i = kSeeded; i >= 1; --i)
            seeded.push_back(seedExpense(state, i));
        state.data["expenses"] = std::move(seeded);
        // The seeded rows took their ids from the loop and not from nextId, so the counter is set
        // by hand; the first created expense gets 36.
        state.data["_next_ids"]["expenses"] = kSeeded + 1;
    }
    return state.data["expenses"];
}

// Points at the stored record, so changes through it stay. Do not hold it across an insert or a
// call that may add a key to the state.
Json* find(CloudState& state, qint64 id)
{
    for (Json& expense : expenses(state)) {
        if (expense.value("id", qint64(0)) == id)
            return &expense;
    }
    return nullptr;
}

}  // namespace expense_state

namespace {

using namespace expense_state;

CloudReply listExpenses(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const QString search = call.request.queryValue(QStringLiteral("filters[search]")).value_or(QString()).trimmed();
    // A blank search is no filter at all, while a status filter applies as soon as the query names
    // it.
    const std::optional<QString> status = call.request.queryValue(QStringLiteral("filters[payment_status]"));
    Json rows = Json::array();
    for (const Json& expense : expenses(call.state)) {
        if (!search.isEmpty() && !matches(expense, search))
            continue;
        if (status && expense.value("payment_status", std::string()) != status->toStdString())
            continue;
        rows.push_back(rowOf(expense));
    }
    // Paged after filtering, so the page numbers count only the matching rows.
    return CloudReply::page(call.request, rows, 100);
}

CloudReply formMeta(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return CloudReply::json(200, Json{{"body", meta(call.state)}});
}

CloudReply showExpense(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // An id that is not a number converts to 0, which no seeded or created expense has, and so
    // ends in the 404.
    const Json* expense = find(call.state, call.param(QStringLiteral("id")).toLongLong());
    if (!expense)
        return CloudReply::json(404, Json{{"message", "Expense not found."}});
    return CloudReply::json(200, Json{{"body", *expense}});
}

// Every refusal comes before the first change to the expenses or the counters, so a refused
// request stores nothing and uses up no id.
CloudReply createExpense(CloudCall& call)
{
    const std::optional<Json> user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    const Json body = call.body();
    const std::optional<double> amount = number(body.value("amount", Json()));
    if (!amount || *amount < 0)
        return CloudReply::invalid("amount", "The amount must be a number of 0 or more.");
    const double tax = number(body.value("tax_amount", Json())).value_or(0);
    const std::string status = body.value("payment_status", std::string());
    if (status != "unpaid" && status != "partially_paid" && status != "paid")
        return CloudReply::invalid("payment_status", "The selected payment status is invalid.");
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const std::string date = body.value("expense_date", std::string());
    if (!day.match(QString::fromStdString(date)).hasMatch())
        return CloudReply::invalid("expense_date", "The expense date is not a valid date.");
    const double total = *amount + tax;
    double paid = status == "paid" ? total : 0;
    if (status == "partially_paid") {
        const std::optional<double> part = number(body.value("paid_amount", Json()));
        // A part must lie strictly between 0 and the total. With 100 plus 5 tax, 40 is accepted
        // and leaves 65 due, while 105 is refused because that is "paid".
        if (!part || *part <= 0 || *part >= total)
            return CloudReply::invalid("paid_amount", "The paid amount must be more than 0 and less than the total.");
        paid = *part;
    }
    const std::string source = body.value("source", std::string());
    // Money that was paid must say where it came from; an unpaid expense may leave the source out.
    if (status != "unpaid" && source != "cashier_drawer" && source != "administration")
        return CloudReply::invalid("source", "The source field is required.");

    expenses(call.state);  // seeded first, so the new id follows the seeded ones
    const Json lists = meta(call.state);
    const qint64 id = call.state.nextId("expenses");
    // Drawn even when nothing is paid, so payment ids can have gaps.
    const qint64 paymentId = call.state.nextId("expense_payments");
    Json expense = {{"id", id}};
    // Replaces an id from the request with its whole {"id", "name"} entry. A missing or unknown id
    // becomes null and is not refused.
    const auto related = [&lists, &body](const char* list, const char* key) {
        const Json* found = inList(lists[list], body.value(key, Json()));
        return found ? *found : Json();
    };
    expense["category"] = related("categories", "category_id");
    expense["supplier"] = related("suppliers", "supplier_id");
    expense["branch"] = related("branches", "branch_id");
    // Read only after "branch" is set above, since the currency of the amounts below depends on
    // it.
    const qint64 branch = branchOf(expense);
    expense["reference"] = body.value("reference", Json());
    expense["expense_date"] = date;
    expense["due_date"] = body.value("due_date", Json());
    expense["amount"] = money(*amount, branch);
    expense["tax_amount"] = money(tax, branch);
    expense["total"] = money(total, branch);
    expense["status"] = "pending";
    expense["status_label"] = "Pending approval";
    const std::string method = body.value("payment_method", std::string());
    expense["payment_method"] = method.empty() ? Json() : Json(method);
    expense["payment_method_label"] = method.empty() ? Json() : Json(methodLabel(method));
    expense["source"] = source.empty() ? Json() : Json(source);
    expense["source_label"] = source.empty() ? Json() : Json(sourceLabel(source));
    expense["notes"] = body.value("notes", Json());
    expense["approved_by"] = Json();
    expense["created_at"] = date + " 12:00";
    Json payments = Json::array();
    // A payment without a method is recorded as cash, while the expense's own "payment_method"
    // stays null.
    if (paid > 0)
        payments.push_back(payment(paymentId, paid, branch, method.empty() ? "cash" : method,
                                   source, date, user->value("name", std::string()), ""));
    expense["payments"] = payments;
    settle(expense, paid);
    // Fetched only now that the ids are drawn, so no reference was held while the counters could
    // grow.
    Json& all = expenses(call.state);
    all.insert(all.begin(), expense);
    return CloudReply::json(201, Json{{"body", expense}});
}

CloudReply recordPayment(CloudCall& call)
{
    const std::optional<Json> user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    // Drawn before find(), because nextId may add a key and move the record that find() points at.
    // A payment refused below has therefore already used up its id.
    const qint64 paymentId = call.state.nextId("expense_payments");
    Json* expense = find(call.state, call.param(QStringLiteral("id")).toLongLong());
    if (!expense)
        return CloudReply::json(404, Json{{"message", "Expense not found."}});
    const Json body = call.body();
    const std::optional<double> amount = number(body.value("amount", Json()));
    if (!amount || *amount <= 0)
        return CloudReply::invalid("amount", "The amount must be more than 0.");
    const double due = amountOf((*expense)["due_amount"]);
    // The small allowance absorbs floating-point error: 0.3 less a payment of 0.1 leaves slightly
    // under 0.2, and paying 0.2 must still be accepted. settle() then cuts the tiny negative rest
    // to 0.
    if (*amount > due + 1e-9)
        return CloudReply::invalid("amount", "The amount may not be greater than the amount due.");
    const std::string method = body.value("method", std::string());
    if (methodLabel(method).empty())
        return CloudReply::invalid("method", "The selected method is invalid.");
    const std::string source = body.value("source", std::string());
    if (sourceLabel(source).empty())
        return CloudReply::invalid("source", "The source field is required.");
    const qint64 branch = branchOf(*expense);
    (*expense)["payments"].push_back(payment(paymentId, *amount, branch, method, source,
                                             "2026-12-27", user->value("name", std::string()),
                                             body.value("notes", std::string())));
    // Adds to what was paid before: with 105 of 210 paid, another 105 makes 210, nothing is due
    // and the status becomes "paid".
    settle(*expense, amountOf((*expense)["paid_amount"]) + *amount);
    return CloudReply::json(201, Json{{"body", *expense}});
}

}  // namespace

// The handlers read "{id}" by exactly this name. If the pattern used another, param() would return
// an empty string and these calls would end in a 404.
void registerExpenseEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("accounting/expenses"), listExpenses);
    routes.api(QStringLiteral("GET"), QStringLiteral("accounting/expenses/form/meta"), formMeta);
    routes.api(QStringLiteral("GET"), QStringLiteral("accounting/expenses/{id}"), showExpense);
    routes.api(QStringLiteral("POST"), QStringLiteral("accounting/expenses"), createExpense);
    routes.api(QStringLiteral("POST"), QStringLiteral("accounting/expenses/{id}/payments"), recordPayment);
}

}  // namespace tillora::cloud
