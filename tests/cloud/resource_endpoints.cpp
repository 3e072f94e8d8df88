// The back office's generic collections: one handler for every path, over
// the records wherever they live. Rows are shown as the till reads them:
// related records as {id, name} objects made from the "<name>_id" keys,
// translated texts in the request's language.
#include "cloud/resource_endpoints.h"

#include <algorithm>
#include <map>
#include <memory>

#include <QUuid>

#include "cloud/cloud_endpoints.h"
#include "cloud/edge_endpoints.h"
#include "cloud/category_endpoints.h"
#include "cloud/printer_store.h"
#include "cloud/sync_endpoints.h"

namespace tillora::cloud {

namespace {

// Looks up data["resources"][path], making the list on first use and replacing anything that isn't
// an array with an empty one. The result is a reference into the document, so adding another
// member beside it can move it; prepare makes all these lists before a call begins.
Json& resourceRecords(Json& data, const std::string& path)
{
    auto& all = data["resources"];
    if (!all.is_object())
        all = Json::object();
    // Indexing a path not seen before adds a null member, which the check below turns into an
    // empty list.
    auto& list = all[path];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Whether a collection's records are the generic area's own.
bool keptInResources(const std::string& path)
{
    // The five named here live in data["branches"], data["users"], data["roles"] and the customer
    // and printer stores. prepare asks this so that it makes no second, empty list for them under
    // "resources".
    return path != "branches" && path != "customers" && path != "printers" && path != "roles" && path != "users";
}

}  // namespace

namespace resource_state {

// Both prepare and registerResourceEndpoints walk this list, so a path added here gets its routes
// and an empty list. One whose records live elsewhere also has to be named in keptInResources and
// collectionFor.
const std::vector<std::string>& paths()
{
    static const std::vector<std::string> all{
        "menus",     "options",         "units",          "taxes",      "ingredients",      "stock-movements",
        "customers", "loyalty-programs", "loyalty-tiers", "loyalty-rewards", "loyalty-promotions", "gift-cards",
        "gift-card-batches", "vouchers", "discounts",     "users",      "roles",            "branches",
        "floors",    "zones",           "tables",         "currency-rates", "printers",     "print-agents",
        "categories", "suppliers"};
    return all;
}

// Gives the list under data["resources"] whatever the path, making it if needed, so it can be
// seeded before the first call. The collections that keptInResources leaves out are read by the
// endpoints from their own places instead.
Json& records(CloudState& state, const std::string& path)
{
    return resourceRecords(state.data, path);
}

}  // namespace resource_state

namespace {

// Ids are compared as text throughout, because the {id} of a route arrives as text while stored
// ids are usually numbers.
std::string idText(const Json& id)
{
    return toUtf8(jsonText(id));
}

// Decides what counts as "not filled in" for required fields. An object or array is blank when all
// its entries are, so {"en": "", "ar": " "} is blank and {"en": "", "ar": "x"} is not; an empty
// one is blank too, since all_of holds for no entries. Numbers and booleans are not blank, so a
// rate of 0 passes.
bool isBlank(const Json& value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return fromUtf8(value.get<std::string>()).trimmed().isEmpty();
    if (value.is_object() || value.is_array())
        return std::all_of(value.begin(), value.end(), [](const Json& entry) { return isBlank(entry); });
    return false;
}

// {"en": …, "ar": …}: a text the cloud keeps in both languages.
bool isLanguageObject(const Json& value)
{
    if (!value.is_object() || value.empty())
        return false;
    for (const auto& [code, text] : value.items()) {
        // One foreign key or non-text value is enough to say no, so objects such as {"id": 1,
        // "name": "Main"} reach the reply whole instead of being reduced to one text.
        if ((code != "en" && code != "ar") || !(text.is_string() || text.is_null()))
            return false;
    }
    return true;
}

// Tries the asked language, then English, then the first text that isn't empty, and gives "" when
// there is none. {"en": "", "ar": "شاي"} asked for in English therefore yields the Arabic text.
Json inLanguage(const Json& texts, const std::string& language)
{
    for (const std::string& code : {language, std::string("en")}) {
        const auto found = texts.find(code);
        if (found != texts.end() && found->is_string() && !found->get<std::string>().empty())
            return *found;
    }
    for (const auto& text : texts) {
        if (text.is_string() && !text.get<std::string>().empty())
            return text;
    }
    return "";
}

// The header's value is passed on unchecked; a language without texts, such as "fr", ends up as
// English through inLanguage.
std::string languageOf(const CloudRequest& request)
{
    return toUtf8(request.header("X-Tillora-Locale").value_or(QStringLiteral("en")));
}

// "cash_difference_threshold" reads "cash difference threshold".
std::string fieldWords(std::string key)
{
    std::replace(key.begin(), key.end(), '_', ' ');
    std::replace(key.begin(), key.end(), '.', ' ');
    return key;
}

// Needs at least one field in errors, each with at least one message, because the first message of
// the first field is repeated as the reply's own "message".
CloudReply invalid(const Json& errors)
{
    return CloudReply::json(422, Json{{"message", errors.begin()->front()}, {"errors", errors}});
}

CloudReply notFound()
{
    return CloudReply::json(404, Json{{"message", "Not found."}});
}

// Scans in stored order, so the first of two records with the same id wins. The pointer leads into
// the list itself and goes stale once a record is added or erased.
Json* findById(Json& records, const QString& id)
{
    for (auto& record : records) {
        if (idText(record.value("id", Json())) == toUtf8(id))
            return &record;
    }
    return nullptr;
}

// An id no record of the collection holds, from the collection's counter
// (which the sync pushes share for customers).
qint64 freshId(CloudState& state, const std::string& counter, Json& records)
{
    // Seeded records may already hold an id the counter is about to give, so the counter is asked
    // again until the id is free.
    for (;;) {
        const qint64 id = state.nextId(counter);
        if (!findById(records, QString::number(id)))
            return id;
    }
}

// Declared ahead because Collection's methods take a Collections, which in turn holds Collection
// pointers.
class Collections;

// One collection: where its records live and how a row is shown and written.
class Collection {
public:
    using Records = Json& (*)(Json& data, const std::string& path);

    // records is a plain function pointer, so only a function or a lambda without captures fits;
    // everything it needs has to come from the document and the path.
    Collection(std::string path, Records records, std::vector<std::string> required)
        : path_(std::move(path)), records_(records), required_(std::move(required))
    {
    }
    virtual ~Collection() = default;

    const std::string& path() const { return path_; }
    // Const although the list can be changed through it: a Collection holds no records, they
    // belong to the state of the call. That lets one Collection object serve all calls.
    Json& records(CloudState& state) const { return records_(state.data, path_); }

    // Every record as the list shows it, in stored order.
    virtual Json rows(CloudCall& call, const Collections& all) const;
    // A record's name in the request's language, for rows that refer to it.
    virtual Json nameOf(CloudCall& call, const QString& id) const;

    // Whether a listed row is found by the list's search text.
    virtual bool matches(const Json& row, const QString& search) const;

    virtual CloudReply create(CloudCall& call, const Collections& all) const;
    virtual CloudReply update(CloudCall& call, const Collections& all) const;
    virtual CloudReply remove(CloudCall& call) const;

protected:
    // The base rows, create and update all build their replies through this, so one override, such
    // as the one in Users that drops the password, covers all three.
    virtual Json shown(CloudCall& call, const Collections& all, const Json& record) const;
    // Takes the body's values into the record; the errors of field → messages
    // refuse the write (empty: taken).
    virtual Json take(CloudCall& call, Json& record, const Json& body, bool creating) const;
    Json missing(const Json& body, bool creating) const;

private:
    std::string path_;
    Records records_;
    std::vector<std::string> required_;
};

// Every collection by path, for rows that show related records.
class Collections {
public:
    // std::move is only a cast here; the pointer is emptied inside the assignment, after path()
    // has been read for the key. A second collection with the same path replaces the first.
    void add(std::shared_ptr<const Collection> collection) { byPath_[collection->path()] = std::move(collection); }
    const Collection* find(const std::string& path) const
    {
        const auto found = byPath_.find(path);
        return found == byPath_.end() ? nullptr : found->second.get();
    }
    // Comes in alphabetical order of path, as the map keeps it, not in the order of adding.
    std::vector<std::shared_ptr<const Collection>> all() const
    {
        std::vector<std::shared_ptr<const Collection>> list;
        for (const auto& [path, collection] : byPath_)
            list.push_back(collection);
        return list;
    }

private:
    std::map<std::string, std::shared_ptr<const Collection>> byPath_;
};

// The "<stem>_id" keys whose records rows show as a "<stem>" object.
struct Related {
    const char* stem;
    const char* path;
};
// A record with "floor_id": 2 is shown with "floor": {"id": 2, "name": …}, the name looked up in
// "floors". Each path here must also be in resource_state::paths(), or the name is null.
constexpr Related kRelated[] = {
    {"branch", "branches"},   {"floor", "floors"}, {"zone", "zones"},
    {"loyalty_program", "loyalty-programs"}, {"menu", "menus"}, {"ingredient", "ingredients"},
};

// Amounts the cloud keeps as money objects; a write sends the number.
bool isMoneyKey(const std::string& path, const std::string& key)
{
    // The path counts as well as the key: "cost_per_unit" is turned into money for ingredients,
    // while another collection stores it as sent.
    return (path == "branches" && key == "cash_difference_threshold") || (path == "ingredients" && key == "cost_per_unit");
}

// The amount has to be a number, which take checks first, since reading anything else as a double
// throws. 12.5 becomes {"amount": 12.5, "formatted": "12.50"}.
Json moneyOf(const Json& amount)
{
    return Json{{"amount", amount}, {"formatted", toUtf8(QString::number(amount.get<double>(), 'f', 2))}};
}

// Kinds the cloud keeps as status objects; a write sends the value.
bool isStatusKey(const std::string& path, const std::string& key)
{
    return path == "units" && key == "type";
}

// The id keeps the sent value and the name is made from it: "dry_goods" gives {"id": "dry_goods",
// "name": "Dry goods"}.
Json statusOf(const std::string& value)
{
    std::string name = fieldWords(value);
    // An empty value has no first letter to raise. The cast is needed because toupper is undefined
    // for negative chars, which bytes beyond ASCII can be.
    if (!name.empty())
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return Json{{"id", value}, {"name", name}};
}

// The loop holds references into the document while shown runs, and for users shown may write to
// the role records. This relies on prepare having made those members already.
Json Collection::rows(CloudCall& call, const Collections& all) const
{
    Json list = Json::array();
    for (const auto& record : records(call.state))
        list.push_back(shown(call, all, record));
    return list;
}

// Gives null when no record has the id, so a row that refers to a deleted record still shows the
// id, with a null name.
Json Collection::nameOf(CloudCall& call, const QString& id) const
{
    Json* record = findById(records(call.state), id);
    if (!record)
        return nullptr;
    const Json name = record->value("name", Json());
    return isLanguageObject(name) ? inLanguage(name, languageOf(call.request)) : name;
}

// Builds a new row and leaves the record as stored. Only texts at the record's top level are
// reduced to one language; a language object nested deeper is copied whole.
Json Collection::shown(CloudCall& call, const Collections& all, const Json& record) const
{
    const std::string language = languageOf(call.request);
    Json row = Json::object();
    for (const auto& [key, value] : record.items())
        row[key] = isLanguageObject(value) ? inLanguage(value, language) : value;
    for (const Related& related : kRelated) {
        const auto id = record.find(std::string(related.stem) + "_id");
        // Nothing is added for a null id, and a record that stores the object itself, such as its
        // own "zone", keeps that one.
        if (id == record.end() || id->is_null() || record.contains(related.stem))
            continue;
        const Collection* other = all.find(related.path);
        row[related.stem] = Json{{"id", *id}, {"name", other ? other->nameOf(call, jsonText(*id)) : Json()}};
    }
    return row;
}

// A create needs every required key filled in; an update may leave keys out but may not blank
// them. For taxes, a PUT of {"name": "VAT"} passes, while {"rate": ""} is refused with "The rate
// field is required."
Json Collection::missing(const Json& body, bool creating) const
{
    Json errors = Json::object();
    for (const std::string& key : required_) {
        const auto value = body.find(key);
        const bool absent = value == body.end();
        if ((creating && (absent || isBlank(*value))) || (!absent && isBlank(*value)))
            errors[key] = Json::array({"The " + fieldWords(key) + " field is required."});
    }
    return errors;
}

// Merges the body into the record: keys that aren't sent keep their values, and a sent null is
// stored as null. Nothing is written when a required field fails. The body must be an object,
// which create and update check beforehand.
Json Collection::take(CloudCall&, Json& record, const Json& body, bool creating) const
{
    Json errors = missing(body, creating);
    if (!errors.empty())
        return errors;
    for (const auto& [key, value] : body.items()) {
        // The id is given by create and can't be changed by a body.
        if (key == "id")
            continue;
        // Only a bare number is wrapped. A client that sends back the money object it was shown
        // has it stored as it is.
        if (isMoneyKey(path_, key) && value.is_number())
            record[key] = moneyOf(value);
        else if (isStatusKey(path_, key) && value.is_string())
            record[key] = statusOf(value.get<std::string>());
        else
            record[key] = value;
    }
    return errors;
}

CloudReply Collection::create(CloudCall& call, const Collections& all) const
{
    const Json body = call.body();
    if (!body.is_object())
        return CloudReply::json(400, Json{{"message", "The body must be a JSON object."}});
    // The id stays null while take runs, so an override that compares ids, as Customers does, can
    // already read it.
    Json record{{"id", nullptr}};
    if (Json errors = take(call, record, body, true); !errors.empty())
        return invalid(errors);
    Json& list = records(call.state);
    // Drawn only after the body has been accepted, so a refused create uses up no id.
    record["id"] = freshId(call.state, path_, list);
    list.push_back(record);
    return CloudReply::json(201, Json{{"body", shown(call, all, record)}});
}

CloudReply Collection::update(CloudCall& call, const Collections& all) const
{
    const Json body = call.body();
    if (!body.is_object())
        return CloudReply::json(400, Json{{"message", "The body must be a JSON object."}});
    Json* record = findById(records(call.state), call.param(QStringLiteral("id")));
    if (!record)
        return notFound();
    // take works on a copy, so a refused update leaves the stored record untouched, whatever an
    // override had changed before finding an error.
    Json changed = *record;
    if (Json errors = take(call, changed, body, false); !errors.empty())
        return invalid(errors);
    *record = changed;
    return CloudReply::json(200, Json{{"body", shown(call, all, *record)}});
}

// Erases the first record with the id and returns at once, since the erase invalidates the
// iterator. Records that refer to the erased one keep their "<name>_id".
CloudReply Collection::remove(CloudCall& call) const
{
    Json& list = records(call.state);
    const std::string id = toUtf8(call.param(QStringLiteral("id")));
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (idText(it->value("id", Json())) == id) {
            list.erase(it);
            return CloudReply::json(200, Json{{"message", "Deleted."}});
        }
    }
    return notFound();
}

// Roles are data["roles"] (role name → permission keys, which sign-in
// reads); their ids and display names are kept beside them.
Json& roleRecord(CloudState& state, const std::string& name)
{
    // The record is made on first use, so a role seeded only in data["roles"] gets its id the
    // first time it is shown or looked up.
    auto& records = state.data["role_records"];
    if (!records.is_object())
        records = Json::object();
    auto& record = records[name];
    if (!record.is_object())
        record = Json::object();
    if (!record.contains("id")) {
        qint64 id = 0;
        // Repeats until no other role has the id. A record just made above has no id yet and
        // counts as 0 in this check.
        do {
            id = state.nextId("roles");
        } while (std::any_of(records.begin(), records.end(),
                             [id](const Json& other) { return other.value("id", qint64(0)) == id; }));
        record["id"] = id;
    }
    return record;
}

// The form in which both the role list and a user's "role" show a role. Without a display name in
// both-language form, the role's key in data["roles"] serves as the name.
Json roleObject(CloudCall& call, const std::string& name)
{
    const Json& record = roleRecord(call.state, name);
    const Json display = record.value("display_name", Json());
    return Json{{"id", record["id"]},
                {"name", isLanguageObject(display) ? inLanguage(display, languageOf(call.request)) : Json(name)}};
}

Json& roleKeys(CloudState& state)
{
    auto& roles = state.data["roles"];
    if (!roles.is_object())
        roles = Json::object();
    return roles;
}

// The role name whose id is `id`, or "" for none.
std::string roleNamed(CloudState& state, const QString& id)
{
    // Walks data["roles"] and not the role records, so a record whose role is gone is not found.
    // Roles without an id receive one on the way.
    for (const auto& [name, keys] : roleKeys(state).items()) {
        if (idText(roleRecord(state, name)["id"]) == toUtf8(id))
            return name;
    }
    return {};
}

class Roles : public Collection {
public:
    // The overrides below work on data["roles"] and the role records directly and don't use the
    // records function given here; the base class just requires one.
    Roles() : Collection("roles", resourceRecords, {"display_name"}) {}

    Json rows(CloudCall& call, const Collections&) const override
    {
        Json list = Json::array();
        for (const auto& [name, keys] : roleKeys(call.state).items()) {
            Json row = roleObject(call, name);
            row["permissions"] = keys;
            list.push_back(row);
        }
        return list;
    }

    CloudReply create(CloudCall& call, const Collections& all) const override
    {
        const Json body = call.body();
        // A body that isn't an object has no "display_name" either, so it is refused here with the
        // 422 for a missing field.
        Json errors = missing(body, true);
        if (!errors.empty())
            return invalid(errors);
        // The role's name comes from its English display name: "Head waiter"
        // is "head_waiter".
        const Json& display = body["display_name"];
        // English is used whatever the request's language, so the key doesn't depend on who
        // creates the role. A display name given only in Arabic falls back to that text.
        QString english = jsonText(isLanguageObject(display) ? inLanguage(display, "en") : display);
        const std::string name = toUtf8(english.trimmed().toLower().replace(u' ', u'_'));
        // Compared after trimming, lowercasing and joining with underscores, so " HEAD Waiter"
        // collides with an existing "head_waiter".
        if (roleKeys(call.state).contains(name))
            return invalid(Json{{"display_name", Json::array({"The display name has already been taken."})}});
        roleKeys(call.state)[name] = Json::array();
        roleRecord(call.state, name)["display_name"] = display;
        return CloudReply::json(201, Json{{"body", rowOf(call, all, name)}});
    }

    // Only the display name changes. The key made at creation stays, because users store their
    // role by that key.
    CloudReply update(CloudCall& call, const Collections& all) const override
    {
        const std::string name = roleNamed(call.state, call.param(QStringLiteral("id")));
        if (name.empty())
            return notFound();
        const Json body = call.body();
        Json errors = missing(body, false);
        if (!errors.empty())
            return invalid(errors);
        if (body.contains("display_name"))
            roleRecord(call.state, name)["display_name"] = body["display_name"];
        return CloudReply::json(200, Json{{"body", rowOf(call, all, name)}});
    }

    CloudReply remove(CloudCall& call) const override
    {
        // A copy of the key, which stays usable after both entries are erased below.
        const std::string name = roleNamed(call.state, call.param(QStringLiteral("id")));
        if (name.empty())
            return notFound();
        roleKeys(call.state).erase(name);
        // The record has to go along with the permissions; left behind, it would hand its old id
        // to a later role of the same name.
        call.state.data["role_records"].erase(name);
        return CloudReply::json(200, Json{{"message", "Deleted."}});
    }

private:
    // Picks the row out of the full list, so that create and update answer in exactly the form the
    // list has.
    Json rowOf(CloudCall& call, const Collections& all, const std::string& name) const
    {
        for (const auto& row : rows(call, all)) {
            if (row["id"] == roleRecord(call.state, name)["id"])
                return row;
        }
        return Json::object();
    }
};

// Users are the sign-in accounts of data["users"]: shown without their
// password and token, with their role as an object; a new one gets a token
// of its own so that it can sign in.
class Users : public Collection {
public:
    // This accessor doesn't make the list itself and relies on prepare having made data["users"]
    // an array. The password is required for a new user; an update may leave it out but not send
    // it blank.
    Users()
        : Collection(
              "users", [](Json& data, const std::string&) -> Json& { return data["users"]; },
              {"name", "username", "email", "password"})
    {
    }

protected:
    // The erased keys go from the copied row only; the account keeps them. The stored role is a
    // key such as "head_waiter" and is shown as {id, name}.
    Json shown(CloudCall& call, const Collections& all, const Json& record) const override
    {
        Json row = Collection::shown(call, all, record);
        row.erase("password");
        row.erase("token");
        if (row.contains("role") && row["role"].is_string())
            row["role"] = roleObject(call, row["role"].get<std::string>());
        return row;
    }

    // A write names the role by id, while the record stores its key, so the id is translated here
    // and shown turns it back. An unknown id refuses the write before any other field is checked;
    // a null role is stored as null.
    Json take(CloudCall& call, Json& record, const Json& body, bool creating) const override
    {
        Json accepted = body;
        // The confirmation is not kept, and a token in the body is dropped so that a client can't
        // choose or replace one.
        accepted.erase("password_confirmation");
        accepted.erase("token");
        if (accepted.contains("role") && !accepted["role"].is_null()) {
            const std::string name = roleNamed(call.state, jsonText(accepted["role"]));
            if (name.empty())
                return Json{{"role", Json::array({"The selected role is invalid."})}};
            accepted["role"] = name;
        }
        Json errors = Collection::take(call, record, accepted, creating);
        // Made only for an accepted new user, so updates leave the existing token valid.
        if (errors.empty() && creating)
            record["token"] = toUtf8(QUuid::createUuid().toString(QUuid::WithoutBraces));
        return errors;
    }
};

// The path is unused here and in the two functions below, but Collection::Records calls for it.
Json& branchRecords(Json& data, const std::string&)
{
    auto& branches = data["branches"];
    if (!branches.is_array())
        branches = Json::array();
    return branches;
}
Json& customerRecords(Json& data, const std::string&)
{
    return sync_state::customers(data);
}
Json& printerRecords(Json& data, const std::string&)
{
    return printer_state::printers(data);
}

// Drops spaces, signs and letters, and also digits of other scripts such as Arabic-Indic ones.
QString asciiDigitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

// The national part of a phone as the cloud compares numbers: its ASCII
// digits without the trunk zeros, the last nine.
QString phoneKeyOf(const Json& phone)
{
    // "0501234567" loses its zero and gives "501234567"; "+966 50 123 4567" gives "966501234567",
    // whose last nine digits are the same, so the two count as one phone. A shorter number is kept
    // whole.
    QString digits = asciiDigitsOf(jsonText(phone));
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.right(9);
}

// The restaurant's customers: found by name or by the digits of their phone
// (the register searches with a number's last digits), and refused with the
// cloud's 422 when another customer already has the phone (the message in
// the request's language).
class Customers : public Collection {
public:
    Customers() : Collection("customers", customerRecords, {"name"}) {}

    bool matches(const Json& row, const QString& search) const override
    {
        if (Collection::matches(row, search))
            return true;
        const QString digits = asciiDigitsOf(search);
        // A search without digits must stop here: every text contains the empty string, so
        // searching for letters would otherwise find all customers.
        if (digits.isEmpty())
            return false;
        return asciiDigitsOf(jsonText(row.value("phone", Json()))).contains(digits) ||
               asciiDigitsOf(jsonText(row.value("national_phone", Json()))).contains(digits);
    }

protected:
    // The phone is looked at only once the required fields are in order, and the base take runs
    // only when it is free, so a refused write changes nothing.
    Json take(CloudCall& call, Json& record, const Json& body, bool creating) const override
    {
        Json errors = missing(body, creating);
        if (const auto phone = body.find("phone"); errors.empty() && phone != body.end()) {
            const QString key = phoneKeyOf(*phone);
            const std::string own = idText(record.value("id", Json()));
            for (const Json& other : records(call.state)) {
                // Phones with fewer than six significant digits, including empty ones, may repeat.
                // The customer's own record is passed over, so saving with an unchanged phone
                // works.
                if (key.size() < 6 || idText(other.value("id", Json())) == own || phoneKeyOf(other.value("phone", Json())) != key)
                    continue;
                const bool arabic = call.request.header("X-Tillora-Locale") == QStringLiteral("ar");
                errors["phone"] = Json::array(
                    {arabic ? "رقم الهاتف مستخدم بالفعل لعميل آخر." : "The phone has already been taken."});
                break;
            }
        }
        if (!errors.empty())
            return errors;
        return Collection::take(call, record, body, creating);
    }
};

// An empty list, as for gift cards, means that nothing is required, whereas a path without an
// entry requires "name". Roles, users and customers state their fields in their own constructors
// instead.
std::vector<std::string> requiredOf(const std::string& path)
{
    static const std::map<std::string, std::vector<std::string>> required{
        {"taxes", {"name", "rate"}},
        {"gift-card-batches", {"name", "quantity", "value"}},
        {"vouchers", {"name", "code"}},
        {"print-agents", {"name", "api_key"}},
        {"stock-movements", {}},
        {"gift-cards", {}},
        {"currency-rates", {"currency"}},
    };
    const auto found = required.find(path);
    return found == required.end() ? std::vector<std::string>{"name"} : found->second;
}

// Three collections have rules of their own and a class for them. The rest share Collection and
// differ only in where their records live and which fields they require.
std::shared_ptr<const Collection> collectionFor(const std::string& path)
{
    if (path == "roles")
        return std::make_shared<const Roles>();
    if (path == "users")
        return std::make_shared<const Users>();
    if (path == "customers")
        return std::make_shared<const Customers>();
    Collection::Records records = resourceRecords;
    if (path == "branches")
        records = branchRecords;
    else if (path == "printers")
        records = printerRecords;
    return std::make_shared<const Collection>(path, records, requiredOf(path));
}

// Looks at the top-level texts of the row as shown, so a search works on the request's language.
// Numbers and nested objects, such as the name of a related branch, are not searched.
bool rowMatches(const Json& row, const QString& search)
{
    for (const auto& value : row) {
        if (value.is_string() && fromUtf8(value.get<std::string>()).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool Collection::matches(const Json& row, const QString& search) const
{
    return rowMatches(row, search);
}

CloudReply listPage(CloudCall& call, const Collection& collection, const Collections& all)
{
    // The back office asks with "search", the register's customer search with "filters[search]".
    const QString search = call.request.queryValue(QStringLiteral("search"))
                               .value_or(call.request.queryValue(QStringLiteral("filters[search]")).value_or(QString()))
                               .trimmed();
    Json found = Json::array();
    // Filtering comes before paging, so pages are cut from the matching rows only.
    for (const auto& row : collection.rows(call, all)) {
        if (search.isEmpty() || collection.matches(row, search))
            found.push_back(row);
    }
    return CloudReply::page(call.request, found, 100);
}

// Makes every list and map the endpoints touch before a call starts. A
// document's objects keep their members in one vector, so a member added
// during the call would move the others under references held to them.
void prepare(CloudState& state)
{
    for (const std::string& path : resource_state::paths()) {
        if (keptInResources(path))
            resourceRecords(state.data, path);
    }
    for (const char* map : {"roles", "role_records", "_next_ids"}) {
        if (!state.data[map].is_object())
            state.data[map] = Json::object();
    }
    for (const char* list : {"users", "branches"}) {
        if (!state.data[list].is_array())
            state.data[list] = Json::array();
    }
    printer_state::printers(state);
    sync_state::customers(state);
}

// Every call is signed in and starts from a prepared document.
template <class F>
CloudRoute signedIn(F answer)
{
    return [answer = std::move(answer)](CloudCall& call) -> CloudReply {
        // Checked before prepare, so a call that isn't signed in doesn't cause the lists to be
        // made.
        if (!call.user())
            return CloudCall::unauthenticated();
        prepare(call.state);
        return answer(call);
    };
}

}  // namespace

void registerResourceEndpoints(CloudRoutes& routes)
{
    // Shared by the handlers, which outlive this function. List, create and update need the whole
    // set to name related records; remove needs only its own collection.
    auto all = std::make_shared<Collections>();
    for (const std::string& path : resource_state::paths())
        all->add(collectionFor(path));
    for (const auto& collection : all->all()) {
        const QString path = fromUtf8(collection->path());
        const QString one = path + QStringLiteral("/{id}");
        CloudRoute list = signedIn([all, collection](CloudCall& call) { return listPage(call, *collection, *all); });
        // An edge reads the table plan and the printers in a form of its own.
        if (path == u"tables" || path == u"printers")
            list = edgeReadOr(collection->path().c_str(), std::move(list));
        // The signed-in list is passed in to be wrapped, which has to happen before the handler is
        // moved into its route below.
        if (path == u"categories")
            list = categoryListOr(std::move(list));
        routes.api(QStringLiteral("GET"), path, std::move(list));
        routes.api(QStringLiteral("POST"), path,
                   signedIn([all, collection](CloudCall& call) { return collection->create(call, *all); }));
        routes.api(QStringLiteral("PUT"), one,
                   signedIn([all, collection](CloudCall& call) { return collection->update(call, *all); }));
        routes.api(QStringLiteral("DELETE"), one, signedIn([collection](CloudCall& call) { return collection->remove(call); }));
    }
}

}  // namespace tillora::cloud
