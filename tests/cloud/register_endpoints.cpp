// The registers and cash sessions of the restaurant: list and create
// registers, the open-session form's registers and carried cash, open a
// session, the session open on a register, sessions by filter, one session,
// its closing preview and its close, and cash put into or taken out of a
// register's drawer.
#include "cloud/register_endpoints.h"

#include <cmath>

#include <QDateTime>

#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_money.h"
#include "cloud/order_endpoints.h"
#include "cloud/sync_endpoints.h"

namespace tillora::cloud {

namespace register_state {

namespace {

// Keeps a restaurant's tills and cash sessions as JSON arrays in the shared CloudState and answers
// requests on them. The accessors in register_state return live references and fill a missing list
// on first use; the handlers check the user and the input, then read, append or edit rows. A
// session is opened on a register, gathers money from the orders, offline sales and cash movements
// that name its id, and is then closed. figuresOf adds that money up afresh for both the closing
// preview and the close. A close may leave a carry-forward entry, which the register's next
// opening can use up.
Json seededRegisters()
{
    return Json::array({
        {{"id", 1}, {"name", {{"en", "Front Counter"}}}, {"code", "REG-1"}, {"is_active", true}, {"branch_id", 1}},
        {{"id", 2},
         {"name", {{"en", "Harbour Bar"}}},
         {"code", "REG-2"},
         {"is_active", true},
         {"branch", {{"id", 2}, {"name", "Harbour"}}}},
        {{"id", 3}, {"name", {{"en", "Spare Register"}}}, {"code", "REG-3"}, {"is_active", true}},
    });
}

// The session sits on register 1, so with the seed alone a second opening there gets a 409, while
// registers 2 and 3 are free.
Json seededSessions()
{
    return Json::array({{{"id", 1},
                         {"status", "open"},
                         {"branch_id", 1},
                         {"pos_register_id", 1},
                         {"pos_register", {{"id", 1}, {"name", "Front Counter"}}},
                         {"opening_float", {{"amount", 100.0}, {"formatted", "USD 100.00"}}},
                         {"notes", nullptr},
                         {"opened_at", "2026-01-05 08:00:00"},
                         {"opened_by", {{"id", 1}, {"name", "Mina Cashier"}}}}});
}

// A row's branch as a number, whichever way the row names it.
std::optional<qint64> branchOf(const Json& row)
{
    // The flat "branch_id" wins over a "branch" object. The integer test comes before get, which
    // would throw on a null or a string.
    if (row.contains("branch_id") && row["branch_id"].is_number_integer())
        return row["branch_id"].get<qint64>();
    // Register 2 of the seed takes this path, with id 2 in its branch object. A branch object
    // without an id gives null here, and the row then counts as having no branch.
    if (row.contains("branch") && row["branch"].is_object() && row["branch"].value("id", Json()).is_number_integer())
        return row["branch"]["id"].get<qint64>();
    return std::nullopt;
}

}  // namespace

Json& registers(CloudState& state)
{
    auto& list = state.data["registers"];
    // Seeds only when the value is not an array, so a test that stores an empty array keeps it
    // empty.
    if (!list.is_array())
        list = seededRegisters();
    return list;
}

Json& sessions(CloudState& state)
{
    auto& list = state.data["pos_sessions"];
    if (!list.is_array())
        list = seededSessions();
    return list;
}

Json registerOfBranch(CloudState& state, qint64 branchId)
{
    for (const auto& row : registers(state)) {
        // An empty optional never equals a number, so the spare register is passed over for every
        // branch id.
        if (branchOf(row) == branchId)
            return row["id"];
    }
    return nullptr;
}

// Returns a copy, so changes to it don't reach the state; sessionById is the way to edit a stored
// session. The first hit is enough because openSession refuses a second open session on a
// register.
std::optional<Json> openSessionOn(CloudState& state, qint64 registerId)
{
    for (const auto& session : sessions(state)) {
        if (session.value("pos_register_id", Json()) == registerId && session.value("status", "") == "open")
            return session;
    }
    return std::nullopt;
}

Json& cashMovements(CloudState& state)
{
    auto& list = state.data["pos_cash_movements"];
    if (!list.is_array())
        list = Json::array();
    return list;
}

Json& carryForwards(CloudState& state)
{
    auto& list = state.data["pos_carry_forward"];
    // Starts empty. closeSession adds and clears entries, and openSession may take one away.
    if (!list.is_array())
        list = Json::array();
    return list;
}

}  // namespace register_state

namespace {

// A missing parameter becomes an empty string, which fails the conversion just as "abc" does, so
// both give no value. currentSession then rejects the request, while listSessions and
// sessionFormMeta go on without the filter.
std::optional<qint64> queryNumber(const CloudRequest& request, const QString& name)
{
    bool ok = false;
    const qint64 value = request.queryValue(name).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// New ids go one past the highest in use, whatever the number of rows: ids 1, 2 and 7 give 8, and
// an empty list gives 1. Rows without an integer id are ignored.
qint64 nextIdIn(const Json& rows)
{
    qint64 next = 1;
    for (const auto& row : rows) {
        if (row.value("id", Json()).is_number_integer())
            next = std::max(next, row["id"].get<qint64>() + 1);
    }
    return next;
}

// Takes the id as raw JSON, so a missing or null one from a request matches no row. The pointer
// leads into the stored array and must not be kept across an added register.
const Json* registerById(CloudState& state, const Json& id)
{
    for (const auto& row : register_state::registers(state)) {
        if (row["id"] == id)
            return &row;
    }
    return nullptr;
}

CloudReply listRegisters(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    return CloudReply::page(call.request, register_state::registers(call.state), 100);
}

CloudReply createRegister(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json body = call.body();
    // The name may be a string or an object of translations like the seed's; only a missing or
    // null one is turned down.
    if (!body.contains("name") || body["name"].is_null())
        return CloudReply::invalid("name", "The name field is required.");
    if (!body.value("branch_id", Json()).is_number_integer())
        return CloudReply::invalid("branch_id", "The branch id field is required.");
    auto& rows = register_state::registers(call.state);
    Json row{{"id", nextIdIn(rows)},
             {"name", body["name"]},
             {"code", body.value("code", Json())},
             {"is_active", body.value("is_active", true)},
             {"branch_id", body["branch_id"]},
             {"note", body.value("note", Json())}};
    rows.push_back(row);
    return CloudReply::json(201, row);
}

CloudReply openSession(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    const Json body = call.body();
    if (!body.value("branch_id", Json()).is_number_integer())
        return CloudReply::invalid("branch_id", "The branch id field is required.");
    const Json registerId = body.value("pos_register_id", Json());
    // Has to precede the get<qint64>() below: only a value equal to a stored id passes, so a
    // missing register id ends in an invalid reply and not in an exception.
    const Json* row = registerById(call.state, registerId);
    if (!row)
        return CloudReply::invalid("pos_register_id", "The selected pos register id is invalid.");
    // Keeps the rule of one open session per register, on which currentSession and
    // recordCashMovement rely when they find the session by its register.
    if (register_state::openSessionOn(call.state, registerId.get<qint64>()))
        return CloudReply::json(409, Json{{"message", "This register already has an open session."}});
    auto& rows = register_state::sessions(call.state);
    Json float_ = body.value("opening_float", Json(0.0));
    Json previous = nullptr;
    // Without a float of its own the session takes over the cash the
    // register's last close left in the drawer.
    auto& carried = register_state::carryForwards(call.state);
    for (auto it = carried.begin(); it != carried.end(); ++it) {
        if ((*it)["pos_register_id"] != registerId)
            continue;
        // The key decides, not the amount: an "opening_float" of 0 is a float of its own and
        // leaves the entry waiting until the register's next close clears it. With the key left
        // out after a close that carried 40, the session starts at 40 and names the closed session
        // as its previous one.
        if (!body.contains("opening_float")) {
            float_ = amountOf((*it)["amount"]);
            previous = Json{{"id", (*it)["session_id"]}};
            // Amount and session id are copied out first, because erase invalidates the iterator.
            // The break below leaves the loop before it is stepped again.
            carried.erase(it);
        }
        break;
    }
    // The branch is the one the request names, not the register's, and moneyOfSession later goes
    // by it.
    Json session{{"id", nextIdIn(rows)},
                 {"status", "open"},
                 {"branch_id", body["branch_id"]},
                 {"pos_register_id", registerId},
                 {"pos_register", {{"id", registerId}, {"name", row->value("name", Json())}}},
                 {"opening_float", {{"amount", float_}}},
                 {"notes", body.value("notes", Json())},
                 {"opened_at", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
                 {"opened_by", {{"id", (*user)["id"]}, {"name", (*user)["name"]}}},
                 {"previous_session", previous}};
    rows.push_back(session);
    return CloudReply::json(201, session);
}

CloudReply currentSession(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto registerId = queryNumber(call.request, QStringLiteral("register_id"));
    if (!registerId)
        return CloudReply::invalid("register_id", "The register id field is required.");
    // Having no open session is a normal answer: the reply is still 200, with "session" null. An
    // unknown register id gives the same.
    const auto session = register_state::openSessionOn(call.state, *registerId);
    return CloudReply::json(200, Json{{"session", session ? *session : Json()}});
}

CloudReply listSessions(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto status = call.request.queryValue(QStringLiteral("filters[status]"));
    const auto registerId = queryNumber(call.request, QStringLiteral("filters[pos_register_id]"));
    // A row stays only if it passes each filter that was given. In the seed, status "open" with
    // register 1 yields session 1, and with register 2 an empty list.
    Json kept = Json::array();
    for (const auto& session : register_state::sessions(call.state)) {
        if (status && session.value("status", "") != status->toStdString())
            continue;
        if (registerId && session.value("pos_register_id", Json()) != *registerId)
            continue;
        kept.push_back(session);
    }
    return CloudReply::page(call.request, kept, 100);
}

CloudReply showSession(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    for (const auto& session : register_state::sessions(call.state)) {
        // The path part is text, so the id is compared as JSON text: 1 is written "1" and matches,
        // while "01" does not.
        if (session["id"].dump() == call.param(QStringLiteral("sessionId")).toStdString())
            return CloudReply::json(200, session);
    }
    return CloudReply::json(404, Json{{"message", "Session not found."}});
}

// Cash in or out of the drawer of a register with an open session; the
// movement counts in that session.
CloudReply recordCashMovement(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    const Json body = call.body();
    // Anything but a string becomes "", which the next test turns down, so get never runs on a
    // value of another type.
    const std::string direction = body.value("direction", Json()).is_string() ? body["direction"].get<std::string>() : "";
    if (direction != "in" && direction != "out")
        return CloudReply::invalid("direction", "The direction must be in or out.");
    if (!body.value("reason", Json()).is_string() || body["reason"].get<std::string>().empty())
        return CloudReply::invalid("reason", "The reason field is required.");
    // The amount has no sign of its own; the direction tells figuresOf whether to count it as cash
    // in or cash out.
    if (!body.value("amount", Json()).is_number() || body["amount"].get<double>() <= 0)
        return CloudReply::invalid("amount", "The amount must be above 0.");
    const Json registerId = body.value("pos_register_id", Json());
    if (!registerById(call.state, registerId))
        return CloudReply::invalid("pos_register_id", "The selected pos register id is invalid.");
    // The session is found through the register and not taken from the request, so a movement
    // can't be booked into a closed session.
    const auto session = register_state::openSessionOn(call.state, registerId.get<qint64>());
    if (!session)
        return CloudReply::invalid("pos_register_id", "This register has no open session.");
    auto& rows = register_state::cashMovements(call.state);
    Json movement{{"id", nextIdIn(rows)},
                  {"direction", direction},
                  {"reason", body["reason"]},
                  {"amount", body["amount"]},
                  {"pos_register_id", registerId},
                  {"pos_session_id", (*session)["id"]},
                  {"reference", body.value("reference", Json())},
                  {"notes", body.value("notes", Json())},
                  {"recorded_by", {{"id", (*user)["id"]}, {"name", (*user)["name"]}}}};
    rows.push_back(movement);
    return CloudReply::json(201, movement);
}

// The open-session form: the branch's registers (all when no branch is
// asked for) and the cash that closes left in their drawers.
CloudReply sessionFormMeta(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const auto branch = queryNumber(call.request, QStringLiteral("branch_id"));
    Json registers = Json::array();
    for (const auto& row : register_state::registers(call.state)) {
        // The spare register has no branch, so it appears only when none is asked for. Branch 2
        // leaves just register 2 of the seed.
        if (!branch || register_state::branchOf(row) == branch)
            registers.push_back(Json{{"id", row["id"]}, {"name", row.value("name", Json())}, {"code", row.value("code", Json())}});
    }
    Json carried = Json::array();
    // Offers only the cash of registers picked above, so the form gets no amount for a register it
    // doesn't list.
    for (const auto& entry : register_state::carryForwards(call.state)) {
        for (const auto& row : registers) {
            if (row["id"] == entry["pos_register_id"])
                carried.push_back(entry);
        }
    }
    return CloudReply::json(200, Json{{"pos_registers", registers}, {"pending_carry_forward", carried}});
}

// Points at the stored session so that closeSession can write to it in place. The pointer holds
// only as long as no session is added to the array.
Json* sessionById(CloudState& state, const QString& id)
{
    for (auto& session : register_state::sessions(state)) {
        if (QString::fromStdString(session["id"].dump()) == id)
            return &session;
    }
    return nullptr;
}

bool sameSession(const Json& value, const Json& sessionId)
{
    // A payment or sale without a session belongs to none and must not be counted.
    if (value.is_null())
        return false;
    // An id may come as a number or as a string, so both become plain text first: 1 and "1" are
    // the same session. dump() alone would keep the string's quotes and miss the match.
    const auto text = [](const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    return text(value) == text(sessionId);
}

std::string methodOf(const Json& payment)
{
    // Falls back to "payment_method_id" only when "method" is absent; a "method" that is null
    // stays null.
    Json method = payment.value("method", payment.value("payment_method_id", Json()));
    if (method.is_object())
        method = method.value("id", Json());
    // A method object with id "cash" ends as "cash", a numeric id 3 as "3" and a missing method as
    // "null". figuresOf puts the last two under other.
    return method.is_string() ? method.get<std::string>() : method.dump();
}

// What a session took so far: sales by tender (the orders paid in it and the
// register's offline sales pushed for it), cash moved in and out, and the
// cash the drawer should hold. Refunds are not kept by this cloud: 0.
struct SessionFigures {
    double cash = 0, card = 0, other = 0, cashIn = 0, cashOut = 0, openingFloat = 0;
    qint64 orders = 0;
    // Card and other tenders don't go into the drawer. A float of 100, cash sales of 25, 10 put in
    // and 5 taken out make 130.
    double expected() const { return openingFloat + cash + cashIn - cashOut; }
};

SessionFigures figuresOf(CloudState& state, const Json& session)
{
    SessionFigures figures;
    figures.openingFloat = amountOf(session.value("opening_float", Json()));
    const Json id = session["id"];
    const auto take = [&figures](const Json& payment) {
        const std::string method = methodOf(payment);
        const double amount = amountOf(payment.value("amount", Json()));
        (method == "cash" ? figures.cash : method == "card" ? figures.card : figures.other) += amount;
    };
    for (const auto& order : order_state::orders(state)) {
        bool counted = false;
        // For these orders the session id sits on the payment, so an order paid partly in two
        // sessions adds to each only what was taken there.
        for (const auto& payment : order.value("payments", Json::array())) {
            if (!sameSession(payment.value("session_id", Json()), id))
                continue;
            take(payment);
            counted = true;
        }
        // Counts the order once however many payments it has: 10 in cash and 5 by card give cash
        // 10, card 5 and one order.
        figures.orders += counted ? 1 : 0;
    }
    for (const auto& sale : sync_state::orders(state)) {
        if (!sameSession(sale.value("session_id", Json()), id))
            continue;
        // An offline sale names the session itself, so all its payments count, and it adds to the
        // order count even with no payments.
        for (const auto& payment : sale.value("payments", Json::array()))
            take(payment);
        ++figures.orders;
    }
    // Whatever is not "in" counts as cash out; recordCashMovement stores only "in" and "out".
    for (const auto& movement : register_state::cashMovements(state)) {
        if (!sameSession(movement.value("pos_session_id", Json()), id))
            continue;
        (movement.value("direction", "") == "in" ? figures.cashIn : figures.cashOut) += amountOf(movement["amount"]);
    }
    return figures;
}

CloudMoney moneyOfSession(CloudState& state, const Json& session)
{
    const Json branch = session.value("branch_id", Json());
    // Branch 1 stands in when the session has no integer branch id.
    return CloudMoney::ofBranch(state, branch.is_number_integer() ? branch.get<qint64>() : 1);
}

CloudReply alreadyClosed()
{
    return CloudReply::json(400, Json{{"message", "This session is already closed."}});
}

CloudReply closingPreview(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const Json* session = sessionById(call.state, call.param(QStringLiteral("sessionId")));
    if (!session)
        return CloudReply::json(404, Json{{"message", "Session not found."}});
    if (session->value("status", "") != "open")
        return alreadyClosed();
    // Worked out the same way as in closeSession and not stored, so the expected cash shown here
    // is what a close would use if no money is recorded in between.
    const SessionFigures figures = figuresOf(call.state, *session);
    const CloudMoney money = moneyOfSession(call.state, *session);
    return CloudReply::json(200, Json{{"opening_float", money(figures.openingFloat)},
                                      {"system_cash_sales", money(figures.cash)},
                                      {"system_card_sales", money(figures.card)},
                                      {"system_other_sales", money(figures.other)},
                                      {"total_refunds", money(0)},
                                      {"orders_count", figures.orders},
                                      {"cash_in", money(figures.cashIn)},
                                      {"cash_out", money(figures.cashOut)},
                                      {"expected_cash", money(figures.expected())}});
}

// The counted cash closes the session; a difference needs a reason, and what
// is carried forward waits in the drawer for the register's next session.
CloudReply closeSession(CloudCall& call)
{
    const auto user = call.user();
    if (!user)
        return CloudCall::unauthenticated();
    Json* session = sessionById(call.state, call.param(QStringLiteral("sessionId")));
    if (!session)
        return CloudReply::json(404, Json{{"message", "Session not found."}});
    if (session->value("status", "") != "open")
        return alreadyClosed();
    const Json body = call.body();
    const Json declared = body.value("declared_cash", Json());
    // This and the checks down to the one for a reason come before the first write, so a refused
    // close leaves the session open and unchanged.
    if (!declared.is_number() || declared.get<double>() < 0)
        return CloudReply::invalid("declared_cash", "The declared cash must be a number of at least 0.");
    const Json carry = body.value("carry_forward_amount", Json());
    // The presence of the key is tested because value() gives null in both cases: leaving it out
    // means 0, while an explicit null is refused.
    if (body.contains("carry_forward_amount") &&
        (!carry.is_number() || carry.get<double>() < 0 || carry.get<double>() > declared.get<double>()))
        return CloudReply::invalid("carry_forward_amount", "The carry forward amount may not exceed the declared cash.");
    const SessionFigures figures = figuresOf(call.state, *session);
    const CloudMoney money = moneyOfSession(call.state, *session);
    const double scale = std::pow(10.0, money.precision);
    // Sums of doubles leave tiny remainders, as 0.1 + 0.2 - 0.3 does, and these would demand a
    // reason where nothing differs. Rounding to the branch's decimals removes them, with a scale
    // of 100 for two. 128.50 counted against 130 expected stays -1.50, a shortage.
    const double overShort = std::round((declared.get<double>() - figures.expected()) * scale) / scale;
    const Json reason = body.value("discrepancy_reason", Json());
    if (overShort != 0 && (!reason.is_string() || reason.get<std::string>().empty()))
        return CloudReply::invalid("discrepancy_reason", "A reason is required when the counted cash differs.");
    const double carried = carry.is_number() ? carry.get<double>() : 0.0;
    // A reference, so the lines below change the stored session. The new status alone frees the
    // register for another opening.
    Json& closed = *session;
    closed["status"] = "closed";
    closed["system_cash_sales"] = money(figures.cash);
    closed["system_card_sales"] = money(figures.card);
    closed["system_other_sales"] = money(figures.other);
    closed["total_sales"] = money(figures.cash + figures.card + figures.other);
    closed["total_refunds"] = money(0);
    closed["orders_count"] = figures.orders;
    closed["expected_cash"] = money(figures.expected());
    closed["declared_cash"] = money(declared.get<double>());
    closed["cash_over_short"] = money(overShort);
    closed["carry_forward_amount"] = money(carried);
    // The cash that leaves the drawer: 128.50 counted with 40 carried forward gives 88.50. The
    // check that the carried amount is within the declared cash keeps this from going below 0.
    closed["cash_removed"] = money(declared.get<double>() - carried);
    closed["discrepancy_reason"] = reason.is_string() ? reason : Json();
    closed["closed_by"] = Json{{"id", (*user)["id"]}, {"name", (*user)["name"]}};
    closed["closed_at"] = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    auto& pending = register_state::carryForwards(call.state);
    // The register's old entry goes even when nothing is carried this time, or its amount would be
    // offered again. erase returns the next element, so only the other branch steps forward.
    for (auto it = pending.begin(); it != pending.end();) {
        if ((*it)["pos_register_id"] == closed["pos_register_id"])
            it = pending.erase(it);
        else
            ++it;
    }
    // Zero leaves no entry, so the next opening without a float starts at 0 and has no previous
    // session.
    if (carried > 0)
        pending.push_back(Json{{"pos_register_id", closed["pos_register_id"]},
                               {"session_id", closed["id"]},
                               {"amount", money(carried)}});
    return CloudReply::json(200, closed);
}

// One branch's record with its seller details, as the receipt designer
// reads it.
CloudReply showBranch(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // With no "branches" list in the state the loop has nothing to walk, and the answer is 404.
    for (const auto& branch : call.state.data.value("branches", Json::array())) {
        if (branch.value("id", Json()).dump() == call.param(QStringLiteral("branchId")).toStdString())
            return CloudReply::json(200, branch);
    }
    return CloudReply::json(404, Json{{"message", "Branch not found."}});
}

}  // namespace

// The names in braces are the keys the handlers pass to call.param, so the two must change
// together.
void registerRegisterEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/registers"), listRegisters);
    routes.api(QStringLiteral("POST"), QStringLiteral("pos/registers"), createRegister);
    routes.api(QStringLiteral("POST"), QStringLiteral("pos/sessions/open"), openSession);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/sessions/current"), currentSession);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/sessions/form/meta"), sessionFormMeta);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/sessions"), listSessions);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/sessions/{sessionId}"), showSession);
    routes.api(QStringLiteral("GET"), QStringLiteral("pos/sessions/{sessionId}/closing-preview"), closingPreview);
    routes.api(QStringLiteral("PUT"), QStringLiteral("pos/sessions/{sessionId}/close"), closeSession);
    routes.api(QStringLiteral("POST"), QStringLiteral("pos/cash-movements"), recordCashMovement);
    routes.api(QStringLiteral("GET"), QStringLiteral("branches/{branchId}"), showBranch);
}

}  // namespace tillora::cloud
