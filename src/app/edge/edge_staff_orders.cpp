// The staff API's order, line and payment routes.
#include "edge/edge_staff_api.h"

namespace tillora {

namespace {

// Takes a staff member's call on an order down to one cloud operation. orders() picks the route by
// the number of path segments, leaving order actions to orderAction() and calls on a single line
// or payment to orderLine(). A path or method that fits no route ends in notFound(), and a body
// value that breaks a rule in invalid(), both before the cloud operation is called. Paying needs
// the branch's open till, a reversal may borrow its register, and the payment meta reports it. The
// two meta reads change the cloud's body before it goes back, so they use ask() where the other
// routes use forward().
constexpr qsizetype kMaxNoteLength = 500;

bool isPrintKind(const QString& kind)
{
    for (const char* known : {"invoice", "receipt", "tax_invoice", "kitchen", "bill"}) {
        if (kind == QLatin1String(known))
            return true;
    }
    return false;
}

// Anything but a JSON string gives nothing, so a number and a missing value look alike to the
// caller. A route that must refuse the wrong type has to check the value itself, as the
// complimentary route does for its note.
std::optional<QString> textOf(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return fromUtf8(value.get<std::string>());
}

// A tender as the cloud takes it, or the rule it breaks.
struct Tender {
    Json forwarded;
    // Null means the tender passed and forwarded is filled; pay() tests this pointer to tell the
    // two outcomes apart. Both pointers refer to string literals, so they stay valid after the
    // tender is gone.
    const char* field = nullptr;
    const char* rule = nullptr;
};

Tender tenderOf(const Json& given)
{
    if (!given.is_object())
        return {{}, "payments", "each tender must be an object"};
    const QString method = jsonText(jsonMember(given, "method"));
    if (method.isEmpty())
        return {{}, "payments.method", "must be a payment method"};
    const Json& amount = jsonMember(given, "amount");
    // The comparison is negated so that a NaN fails it too, along with 0 and negative amounts. The
    // double serves only this test: the JSON number itself is forwarded as it was given.
    if (!amount.is_number() || !(amount.get<double>() > 0))
        return {{}, "payments.amount", "must be positive"};
    // Built anew from known keys, so any other member the tablet sends with a tender stops here.
    Json tender{{"method", toUtf8(method)}, {"amount", amount}};
    // These two are optional: a value that is not a string is left out of the tender and does not
    // refuse it.
    for (const char* key : {"gift_card_code", "transaction_id"}) {
        if (const Json& value = jsonMember(given, key); value.is_string())
            tender[key] = value;
    }
    return {std::move(tender)};
}

std::optional<Json> numberOf(const Json& value)
{
    return value.is_number() ? std::optional<Json>(value) : std::nullopt;
}

}  // namespace

QCoro::Task<EdgeReply> EdgeStaffApi::orders(QString method, QStringList segments, Json body, EdgeStaffSession session)
{
    const bool get = method == QLatin1String("GET");
    // The fixed words are matched before the second segment is read as an order id; below that
    // point "active" or "complimentary" would fail as a number and end in a 404.
    if (get && segments.size() == 2 && segments[1] == QLatin1String("active")) {
        auto routed = forward(session, &EdgeCloudStaff::activeOrders);
        co_return co_await std::move(routed);
    }
    if (get && segments.size() == 3 && segments[1] == QLatin1String("complimentary")
        && segments[2] == QLatin1String("meta")) {
        auto routed = forward(session, &EdgeCloudStaff::complimentaryMeta);
        co_return co_await std::move(routed);
    }
    if (segments.size() < 2)
        co_return notFound();
    // A bad id in the path is a 404, while a bad value in the body is a 422.
    const auto order = positiveInt(segments[1]);
    if (!order)
        co_return notFound();
    if (segments.size() == 2) {
        if (!get)
            co_return notFound();
        auto routed = forward(session, &EdgeCloudStaff::order, *order);
        co_return co_await std::move(routed);
    }
    if (segments.size() == 3) {
        auto routed = orderAction(method, *order, segments[2], std::move(body), std::move(session));
        co_return co_await std::move(routed);
    }
    if (segments.size() == 4 && get && segments[2] == QLatin1String("print")) {
        // The kind comes straight from the path and is passed on to the cloud, so only the listed
        // kinds get through.
        if (!isPrintKind(segments[3]))
            co_return notFound();
        auto routed = forward(session, &EdgeCloudStaff::printPreview, *order, segments[3]);
        co_return co_await std::move(routed);
    }
    if (segments.size() == 5) {
        auto routed = orderLine(method, *order, std::move(segments), std::move(body), std::move(session));
        co_return co_await std::move(routed);
    }
    co_return notFound();
}

QCoro::Task<EdgeReply> EdgeStaffApi::orderAction(QString method, qint64 order, QString action, Json body,
                                                 EdgeStaffSession session)
{
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    if (post && action == QLatin1String("mark-served")) {
        auto routed = forward(session, &EdgeCloudStaff::markServed, order);
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("next-status")) {
        auto routed = forward(session, &EdgeCloudStaff::moveToNextStatus, order);
        co_return co_await std::move(routed);
    }
    if (get && action == QLatin1String("status-meta")) {
        auto routed = forward(session, &EdgeCloudStaff::statusMeta, order);
        co_return co_await std::move(routed);
    }
    if (get && action == QLatin1String("payment-meta")) {
        auto routed = paymentMeta(order, std::move(session));
        co_return co_await std::move(routed);
    }
    if (get && action == QLatin1String("print-meta")) {
        auto routed = printMeta(order, std::move(session));
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("payments")) {
        auto routed = pay(order, std::move(body), std::move(session));
        co_return co_await std::move(routed);
    }
    // Both reversals share one method; the flag is true for "refund" and false for "cancel".
    if (post && (action == QLatin1String("cancel") || action == QLatin1String("refund"))) {
        auto routed = reverse(action == QLatin1String("refund"), order, std::move(body), std::move(session));
        co_return co_await std::move(routed);
    }
    co_return notFound();
}

QCoro::Task<EdgeReply> EdgeStaffApi::orderLine(QString method, qint64 order, QStringList segments, Json body,
                                               EdgeStaffSession session)
{
    // ["orders", order, "lines" | "payments", id, action]
    const auto id = positiveInt(segments[3]);
    const QString kind = segments[2];
    const QString action = segments[4];
    const bool post = method == QLatin1String("POST");
    if (kind == QLatin1String("payments") && action == QLatin1String("void") && post) {
        if (!id)
            co_return notFound();
        // The reason is optional: without a text in the body the void goes on with no reason.
        auto routed = forward(session, &EdgeCloudStaff::voidPayment, order, *id, textOf(jsonMember(body, "reason")));
        co_return co_await std::move(routed);
    }
    if (kind != QLatin1String("lines"))
        co_return notFound();
    if (post && action == QLatin1String("action")) {
        if (!id)
            co_return notFound();
        const QString operation = jsonText(jsonMember(body, "operation"));
        if (operation != QLatin1String("remove") && operation != QLatin1String("cancel")
            && operation != QLatin1String("refund"))
            co_return invalid("operation", "must be remove, cancel or refund");
        // Stays empty when the body gives null, and the cloud is then asked without a quantity. A
        // given value must hold: 3 or "3" passes, 0 is refused.
        std::optional<qint64> quantity;
        if (const Json& given = jsonMember(body, "quantity"); !given.is_null()) {
            quantity = positiveInt(given);
            if (!quantity)
                co_return invalid("quantity", "must be a positive integer");
        }
        auto routed = forward(session, &EdgeCloudStaff::lineAction, order, *id, operation, quantity);
        co_return co_await std::move(routed);
    }
    if (method == QLatin1String("PATCH") && action == QLatin1String("serve")) {
        if (!id)
            co_return notFound();
        auto routed = forward(session, &EdgeCloudStaff::markLineServed, order, *id);
        co_return co_await std::move(routed);
    }
    if (post && action == QLatin1String("complimentary")) {
        if (!id)
            co_return notFound();
        const auto reason = positiveInt(jsonMember(body, "reason_id"));
        if (!reason)
            co_return invalid("reason_id", "must be a positive integer");
        const Json& note = jsonMember(body, "note");
        const auto noteText = textOf(note);
        // Length is counted in code points, not in QString's UTF-16 units: 500 emoji outside the
        // basic plane take 1000 units and still pass. A null note is allowed, but a value of
        // another type is refused here because textOf() alone would drop it silently.
        if (!note.is_null() && (!noteText || noteText->toUcs4().size() > kMaxNoteLength))
            co_return invalid("note", "must be text of at most 500 characters");
        auto routed = forward(session, &EdgeCloudStaff::complimentary, order, *id, noteText, *reason);
        co_return co_await std::move(routed);
    }
    co_return notFound();
}

QCoro::Task<EdgeReply> EdgeStaffApi::pay(qint64 order, Json body, EdgeStaffSession session)
{
    const Json& given = jsonMember(body, "payments");
    if (!given.is_array() || given.empty())
        co_return invalid("payments", "must be a non-empty list of tenders");
    Json tenders = Json::array();
    // The first tender that breaks a rule ends the call with its field and rule, so either the
    // whole list goes to the cloud or none of it.
    for (const Json& entry : given) {
        Tender tender = tenderOf(entry);
        if (tender.field)
            co_return invalid(tender.field, tender.rule);
        tenders.push_back(std::move(tender.forwarded));
    }
    const QString mode = jsonText(jsonMember(body, "payment_mode"));
    if (mode.isEmpty())
        co_return invalid("payment_mode", "must be a payment mode");
    // Read only once the body has passed, so a refused body costs no till lookup. Register and
    // session both come from this till and not from the tablet's body.
    auto resolving = resolveTill();
    const auto till = co_await std::move(resolving);
    if (!till)
        co_return EdgeReply::error(409, "no_open_session");
    // The order of arguments matters: the two optional amounts share a type, as do the register
    // and session ids, so a swapped pair would still compile.
    auto routed = forward(session, &EdgeCloudStaff::pay, order, numberOf(jsonMember(body, "change_return")),
                          numberOf(jsonMember(body, "customer_given_amount")), mode, std::move(tenders),
                          till->registerId, till->sessionId);
    co_return co_await std::move(routed);
}

QCoro::Task<EdgeReply> EdgeStaffApi::reverse(bool refund, qint64 order, Json body, EdgeStaffSession session)
{
    const auto reason = positiveInt(jsonMember(body, "reason_id"));
    if (!reason)
        co_return invalid("reason_id", "must be a reason id");
    // A usable register_id in the body wins and saves the till lookup. Without one, the register
    // of the branch's open till is used, and the 409 arises only when that is missing too.
    std::optional<qint64> registerId = positiveInt(jsonMember(body, "register_id"));
    if (!registerId) {
        auto resolving = resolveTill();
        const auto till = co_await std::move(resolving);
        if (!till)
            co_return EdgeReply::error(409, "no_register");
        registerId = till->registerId;
    }
    const auto note = textOf(jsonMember(body, "note"));
    // The two operations take different arguments: only a refund carries a payment method, which
    // is optional.
    if (refund) {
        auto routed = forward(session, &EdgeCloudStaff::refundOrder, order, note, *reason,
                              textOf(jsonMember(body, "refund_payment_method")), *registerId);
        co_return co_await std::move(routed);
    }
    auto routed = forward(session, &EdgeCloudStaff::cancelOrder, order, note, *reason, *registerId);
    co_return co_await std::move(routed);
}

QCoro::Task<EdgeReply> EdgeStaffApi::paymentMeta(qint64 order, EdgeStaffSession session)
{
    // The session is copied into the call, not moved, because pass() still needs it below to end
    // the session on a 401.
    auto asking = ask(session, &EdgeCloudStaff::paymentMeta, order);
    const auto reply = co_await std::move(asking);
    if (!reply)
        co_return sessionInvalid();
    if (!reply->succeeded())
        co_return pass(*reply, session);
    // Looked up only after the cloud has answered well, so a failed reply is passed on without it.
    // Having no open till is no error here, unlike in pay(): the tablet gets "till": null. An open
    // till 3 without a name gives {"register_id": 3, "register_name": null}.
    auto resolving = resolveTill();
    const auto till = co_await std::move(resolving);
    Json body = reply->body;
    // The cash session stays with the edge: the tablet only names the till.
    body["till"] = till ? Json{{"register_id", till->registerId},
                               {"register_name", till->registerName ? Json(toUtf8(*till->registerName)) : Json()}}
                        : Json();
    co_return EdgeReply{reply->status, std::move(body)};
}

QCoro::Task<EdgeReply> EdgeStaffApi::printMeta(qint64 order, EdgeStaffSession session)
{
    auto asking = ask(session, &EdgeCloudStaff::printMeta, order);
    const auto reply = co_await std::move(asking);
    if (!reply)
        co_return sessionInvalid();
    if (!reply->succeeded())
        co_return pass(*reply, session);
    // A copy, since the reply is const. Only the keys named below are taken out; a key the body
    // lacks is skipped, and the rest reaches the tablet as the cloud sent it.
    Json body = reply->body;
    // The cloud's print agent and the branch's tills and branches are not the tablet's to see.
    for (const char* key : {"agent", "registers", "branches"})
        body.erase(key);
    co_return EdgeReply{reply->status, std::move(body)};
}

}  // namespace tillora
