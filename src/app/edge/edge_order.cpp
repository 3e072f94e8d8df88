/*
 * Checks order and round requests from tablets, and converts the resulting values to and from
 * their stored JSON. fromRequest and roundFromRequest are strict and throw at the first broken
 * rule, while tryParse reads a stored record back and gives nothing if its core keys or lines
 * don't parse. Both ways share parseItems, so stored lines meet the same rules as requested ones.
 * A changed order comes from copyWith. toJson writes what tryParse reads, and toWireJson adds
 * flags derived from the state and the server total.
 */
#include "edge/edge_order.h"

#include <QRegularExpression>

#include "crypto/crypto.h"
#include "edge/edge_identity.h"
#include "edge/edge_order_invalid.h"
#include "time/iso_date_time.h"

namespace tillora {

namespace {

// fromRequest repeats these names in its error text, so a new type must be added in both places.
constexpr std::array<const char*, 7> kTypes = {"dine_in",  "takeaway",  "pick_up", "delivery",
                                               "drive_thru", "pre_order", "catering"};
// The "200 lines" and "2000 characters" in the error texts are written out by hand and must change
// together with these limits.
constexpr qsizetype kMaxLines = 200;
// Compared with QString::size, which counts UTF-16 units, so a character outside the basic plane,
// such as an emoji, uses two.
constexpr qsizetype kMaxNotesLength = 2000;
constexpr qint64 kFutureLeewaySeconds = 300;

// Builds the problem text for a closed set of words: {"send_to_kitchen", "hold_order"} gives "must
// be one of send_to_kitchen, hold_order".
QString oneOf(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return QStringLiteral("must be one of ") + list.join(QStringLiteral(", "));
}

// Null, numbers and other non-strings give nothing, and the caller decides what that means:
// fromRequest throws for a missing type, while tryParse leaves an optional field empty.
std::optional<QString> textOf(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return fromUtf8(value.get<std::string>());
}

// A member that is absent or null gives nothing; any other value must be an
// integer of at least `minimum`.
std::optional<qint64> optionalInteger(const Json& object, const char* key, qint64 minimum, const char* problem)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return std::nullopt;
    // Edge integers are bare digits, so a table_id of "5" or 5.0 fails here just as 0 does against
    // a minimum of 1.
    const auto number = edgeJsonInteger(value);
    if (!number || *number < minimum)
        throw EdgeOrderInvalid(QString::fromLatin1(key), QString::fromLatin1(problem));
    return number;
}

// The list rules of a request; its lines are read last.
void checkItemList(const Json& json)
{
    // Runs before the other fields are read, so an empty or oversized list is reported ahead of a
    // bad table_id in fromRequest. A missing list fails the array test as well.
    const Json& items = jsonMember(json, "items");
    if (!items.is_array() || items.empty())
        throw EdgeOrderInvalid(QStringLiteral("items"), QStringLiteral("must be a non-empty list"));
    if (static_cast<qsizetype>(items.size()) > kMaxLines)
        throw EdgeOrderInvalid(QStringLiteral("items"), QStringLiteral("must be at most 200 lines"));
}

// The first bad line ends the whole list, as EdgeOrderItem::parse throws. Indexes start at 0, so a
// wrong qty in the third line is reported as "items.2.qty".
std::vector<EdgeOrderItem> parseItems(const Json& items)
{
    std::vector<EdgeOrderItem> lines;
    lines.reserve(items.size());
    int index = 0;
    for (const Json& entry : items)
        lines.push_back(EdgeOrderItem::parse(entry, index++));
    return lines;
}

// The forgiving counterpart of optionalInteger for stored records: a value of the wrong kind reads
// as absent instead of throwing, and no minimum is applied.
std::optional<qint64> lenientInteger(const Json& object, const char* key)
{
    return edgeJsonInteger(jsonMember(object, key));
}

}  // namespace

std::string edgeTimeText(const QDateTime& time)
{
    return toUtf8(utcIsoText(time));
}

// The checks run in the order type, submit_action, list size, ids and guest count, notes,
// placed_at, then the lines. That order decides which problem a tablet sees when several rules are
// broken. The state, revision and attempts keep the defaults of a new order: local, 1 and 0.
EdgeOrder EdgeOrder::fromRequest(const Json& json, qint64 branchId, const QDateTime& now, const QString& uuid,
                                 std::optional<qint64> actingUserId)
{
    EdgeOrder order;
    const auto type = textOf(jsonMember(json, "type"));
    // The match is exact, so "Dine_In" is refused.
    if (!type || std::none_of(kTypes.begin(), kTypes.end(), [&](const char* name) { return *type == QLatin1String(name); }))
        throw EdgeOrderInvalid(QStringLiteral("type"), oneOf({"dine_in", "takeaway", "pick_up", "delivery",
                                                              "drive_thru", "pre_order", "catering"}));
    order.type = *type;

    const Json& submit = jsonMember(json, "submit_action");
    if (submit.is_null()) {
        order.submitAction = QStringLiteral("send_to_kitchen");
    } else {
        const auto action = textOf(submit);
        if (!action || (*action != u"send_to_kitchen" && *action != u"hold_order"))
            throw EdgeOrderInvalid(QStringLiteral("submit_action"), oneOf({"send_to_kitchen", "hold_order"}));
        order.submitAction = *action;
    }

    checkItemList(json);
    order.tableId = optionalInteger(json, "table_id", 1, "must be a positive integer");
    order.waiterId = optionalInteger(json, "waiter_id", 1, "must be a positive integer");
    order.guestCount = optionalInteger(json, "guest_count", 1, "must be at least 1");

    // Null means no notes, while an empty string is kept as notes that are present but empty.
    const Json& notes = jsonMember(json, "notes");
    if (!notes.is_null()) {
        auto text = textOf(notes);
        if (!text || text->size() > kMaxNotesLength)
            throw EdgeOrderInvalid(QStringLiteral("notes"), QStringLiteral("must be a string of at most 2000 characters"));
        order.notes = std::move(text);
    }

    const Json& placed = jsonMember(json, "placed_at");
    if (placed.is_null()) {
        order.placedAt = now.toUTC();
    } else {
        // Its text form: a number is not a date, so it fails like any other text.
        const auto parsed = parseIsoDateTime(jsonText(placed));
        if (!parsed)
            throw EdgeOrderInvalid(QStringLiteral("placed_at"), QStringLiteral("must be an ISO-8601 timestamp"));
        // Tolerates a tablet clock that runs ahead of the edge's. With now at 12:00:00, a time of
        // 12:05:00.000 still passes and 12:05:00.001 is refused.
        if (parsed->toMSecsSinceEpoch() > now.toMSecsSinceEpoch() + kFutureLeewaySeconds * 1000)
            throw EdgeOrderInvalid(QStringLiteral("placed_at"), QStringLiteral("must not be in the future"));
        order.placedAt = parsed->toUTC();
    }

    order.items = parseItems(jsonMember(json, "items"));
    order.uuid = uuid;
    order.branchId = branchId;
    order.actingUserId = actingUserId;
    return order;
}

// Unlike a new order, a round must name its table. Type, submit action and time are set here,
// whatever the body says for them, and its notes and guest_count are not read.
EdgeOrder EdgeOrder::roundFromRequest(const Json& json, std::optional<qint64> actingUserId, qint64 branchId,
                                      const QDateTime& now, const QString& parentUuid, const QString& uuid)
{
    EdgeOrder round;
    const auto table = edgeJsonInteger(jsonMember(json, "table_id"));
    if (!table || *table <= 0)
        throw EdgeOrderInvalid(QStringLiteral("table_id"), QStringLiteral("must be a positive integer"));
    round.tableId = table;
    round.waiterId = optionalInteger(json, "waiter_id", 1, "must be a positive integer");
    checkItemList(json);
    round.items = parseItems(jsonMember(json, "items"));
    round.uuid = uuid;
    round.branchId = branchId;
    round.type = QStringLiteral("dine_in");
    round.submitAction = QStringLiteral("send_to_kitchen");
    round.placedAt = now.toUTC();
    round.parentUuid = parentUuid;
    round.actingUserId = actingUserId;
    return round;
}

std::optional<EdgeOrder> EdgeOrder::tryParse(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // These five are the core of a record: if one is missing or of the wrong kind, the record is
    // unreadable. The type is not compared with kTypes here.
    const auto uuid = textOf(jsonMember(json, "uuid"));
    const auto branchId = lenientInteger(json, "branch_id");
    const auto type = textOf(jsonMember(json, "type"));
    const auto placedAt = edgeTimeFromJson(jsonMember(json, "placed_at"));
    const Json& items = jsonMember(json, "items");
    if (!uuid || !branchId || !type || !placedAt || !items.is_array())
        return std::nullopt;
    // A record without a state is taken as local further down, but a state that is neither null
    // nor text makes the record unreadable.
    const Json& state = jsonMember(json, "state");
    if (!state.is_null() && !state.is_string())
        return std::nullopt;

    EdgeOrder order;
    order.uuid = *uuid;
    order.branchId = *branchId;
    order.type = *type;
    order.placedAt = *placedAt;
    order.submitAction = textOf(jsonMember(json, "submit_action")).value_or(QStringLiteral("send_to_kitchen"));
    // One bad line discards the whole record, so an order never comes back with some of its lines
    // missing. An empty list does pass, because checkItemList is not called here.
    try {
        order.items = parseItems(items);
    } catch (const EdgeOrderInvalid&) {
        return std::nullopt;
    }
    order.parentUuid = textOf(jsonMember(json, "parent_uuid"));
    order.tableId = lenientInteger(json, "table_id");
    order.waiterId = lenientInteger(json, "waiter_id");
    order.actingUserId = lenientInteger(json, "acting_user_id");
    order.guestCount = lenientInteger(json, "guest_count");
    order.notes = textOf(jsonMember(json, "notes"));
    order.state = state.is_string() ? parseEdgeOrderSyncState(fromUtf8(state.get<std::string>()))
                                    : EdgeOrderSyncState::local;
    // The fallbacks equal the defaults of a new order, so a record without these counters reads as
    // one that was never edited or tried.
    order.revision = lenientInteger(json, "revision").value_or(1);
    order.attempts = lenientInteger(json, "attempts").value_or(0);
    order.queuedAt = edgeTimeFromJson(jsonMember(json, "queued_at"));
    order.cloudOrderId = lenientInteger(json, "cloud_order_id");
    order.referenceNo = textOf(jsonMember(json, "reference_no"));
    // A total that is not an object is dropped, which makes the order count as unpriced in
    // toWireJson.
    if (const Json& total = jsonMember(json, "server_total"); total.is_object())
        order.serverTotal = total;
    order.confirmedAt = edgeTimeFromJson(jsonMember(json, "confirmed_at"));
    order.lastError = textOf(jsonMember(json, "last_error"));
    order.lastErrorStatus = lenientInteger(json, "last_error_status");
    return order;
}

EdgeOrder EdgeOrder::copyWith(const EdgeOrderChanges& changes) const
{
    EdgeOrder copy = *this;
    // An empty change means "keep", so this can set an optional field but never clear it. That is
    // why the table and the error have clear flags, and why updateOrder resets waiter, guest count
    // and notes on the copy itself.
    const auto take = [](auto& field, const auto& change) {
        if (change)
            field = *change;
    };
    take(copy.items, changes.items);
    // The flag wins over a given tableId: with clearTable set and tableId 7, the copy has no
    // table.
    if (changes.clearTable)
        copy.tableId.reset();
    else
        take(copy.tableId, changes.tableId);
    take(copy.waiterId, changes.waiterId);
    take(copy.guestCount, changes.guestCount);
    take(copy.notes, changes.notes);
    take(copy.submitAction, changes.submitAction);
    take(copy.state, changes.state);
    take(copy.revision, changes.revision);
    take(copy.attempts, changes.attempts);
    take(copy.queuedAt, changes.queuedAt);
    take(copy.cloudOrderId, changes.cloudOrderId);
    take(copy.referenceNo, changes.referenceNo);
    take(copy.serverTotal, changes.serverTotal);
    take(copy.confirmedAt, changes.confirmedAt);
    if (changes.clearError) {
        copy.lastError.reset();
        copy.lastErrorStatus.reset();
    } else {
        take(copy.lastError, changes.lastError);
        take(copy.lastErrorStatus, changes.lastErrorStatus);
    }
    return copy;
}

Json EdgeOrder::toJson() const
{
    Json json{{"uuid", toUtf8(uuid)}, {"branch_id", branchId}};
    if (parentUuid)
        json["parent_uuid"] = toUtf8(*parentUuid);
    json["type"] = toUtf8(type);
    json["submit_action"] = toUtf8(submitAction);
    json["placed_at"] = edgeTimeText(placedAt);
    Json lines = Json::array();
    for (const EdgeOrderItem& item : items)
        lines.push_back(item.toJson());
    json["items"] = std::move(lines);
    // Leaves the key out instead of writing null, and tryParse reads a missing key back as an
    // empty field. Strings and times need converting first, so they are written separately.
    const auto put = [&json](const char* key, const auto& value) {
        if (value)
            json[key] = *value;
    };
    put("table_id", tableId);
    put("waiter_id", waiterId);
    put("acting_user_id", actingUserId);
    put("guest_count", guestCount);
    if (notes)
        json["notes"] = toUtf8(*notes);
    json["state"] = edgeOrderSyncStateName(state);
    json["revision"] = revision;
    json["attempts"] = attempts;
    if (queuedAt)
        json["queued_at"] = edgeTimeText(*queuedAt);
    put("cloud_order_id", cloudOrderId);
    if (referenceNo)
        json["reference_no"] = toUtf8(*referenceNo);
    put("server_total", serverTotal);
    if (confirmedAt)
        json["confirmed_at"] = edgeTimeText(*confirmedAt);
    if (lastError)
        json["last_error"] = toUtf8(*lastError);
    put("last_error_status", lastErrorStatus);
    return json;
}

Json EdgeOrder::toWireJson() const
{
    // Starts from the stored form, so a key added to toJson also reaches the tablets.
    Json json = toJson();
    json["priced"] = serverTotal.has_value();
    json["server_confirmed"] = state == EdgeOrderSyncState::confirmed;
    // Must agree with updateOrder, which refuses an edit in any state but local.
    json["editable"] = state == EdgeOrderSyncState::local;
    // Still waiting to reach the cloud, blocked orders included. Confirmed and rejected orders
    // give false.
    json["outstanding"] = state == EdgeOrderSyncState::local || state == EdgeOrderSyncState::queued ||
                          state == EdgeOrderSyncState::pushing || state == EdgeOrderSyncState::blocked;
    return json;
}

bool EdgeOrder::isValidUuid(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    // "$" would also match before a final line break.
    return text.size() == 36 && pattern.match(text).hasMatch();
}

QString EdgeOrder::mintUuid()
{
    // 16 random bytes become 32 hex digits, cut into groups of 8, 4, 4, 4 and 12.
    QByteArray bytes = secureRandomBytes(16);
    // Puts version 4 in the high half of the byte that opens the third group: 0xA7 becomes 0x47.
    bytes[6] = static_cast<char>((static_cast<quint8>(bytes[6]) & 0x0F) | 0x40);
    // Sets the top two bits to the variant 10, so the fourth group starts with 8, 9, a or b: 0xFF
    // becomes 0xBF. isValidUuid requires this.
    bytes[8] = static_cast<char>((static_cast<quint8>(bytes[8]) & 0x3F) | 0x80);
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) +
                               '-' + hex.mid(20, 12));
}

}  // namespace tillora
