/*
 * Turns the JSON of a cart snapshot or a promotion slide into the text a customer display shows.
 * The functions hold no state: small readers for money, names and quantities sit at the bottom,
 * and basketLineView, basketTotalRows and slideView build their structs from them. To spot what
 * changed between two snapshots, the caller keeps the result of basketIndex and passes it to
 * grownBasketLine with the next snapshot. Lines are handed round as pointers into the snapshot, so
 * it must outlive them.
 */
#include "data/pos/customer_display_view.h"

#include "data/l10n/app_localizations.h"

namespace tillora {

namespace {

// firstPresent returns a reference, so its "nothing found" answer needs an object that lives on
// after the call.
const Json kNull = nullptr;

// A number or the text of one; nothing for anything else.
std::optional<double> numberOf(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

}  // namespace

QString displayMoney(const Json& value)
{
    const Json& formatted = jsonMember(value, "formatted");
    return formatted.is_null() ? QString() : jsonText(formatted);
}

// A missing or unreadable amount counts as not zero. basketTotalRows relies on its `add` to drop
// such a value for its empty text.
bool isZeroMoney(const Json& value)
{
    if (value.is_object()) {
        const Json& amount = jsonMember(value, "amount");
        return amount.is_number() && amount.get<double>() == 0;
    }
    if (value.is_string()) {
        const auto number = numberOf(value);
        return number && *number == 0;
    }
    return false;
}

QString pickDisplayName(const Json& value, const QString& languageCode)
{
    if (value.is_object()) {
        // A null translation is passed over like a missing one: {"de": null, "en": "Tea"} asked
        // for "de" gives "Tea".
        for (const std::string& key : {languageCode.toStdString(), std::string("en")}) {
            if (const auto found = value.find(key); found != value.end() && !found->is_null())
                return jsonText(*found);
        }
        // The empty check must come first, since an empty object has no first entry to
        // dereference.
        return value.empty() ? QString() : jsonText(value.begin().value());
    }
    return AppLocalizations(languageCode).name(jsonText(value));
}

const Json& firstPresent(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const Json& member = jsonMember(object, key);
        if (!member.is_null())
            return member;
    }
    return kNull;
}

// The pointers lead into `snapshot`; they dangle once it is destroyed or its items change.
std::vector<const Json*> basketLines(const Json& snapshot)
{
    std::vector<const Json*> lines;
    const Json& items = jsonMember(snapshot, "items");
    if (items.is_array()) {
        for (const Json& line : items) {
            if (line.is_object())
                lines.push_back(&line);
        }
    }
    return lines;
}

QString basketLineId(const Json& line)
{
    return jsonText(jsonMember(line, "id"));
}

double basketLineQuantity(const Json& line)
{
    return numberOf(jsonMember(line, "qty")).value_or(1.0);
}

// When two lines share an id, the later quantity overwrites the earlier.
BasketIndex basketIndex(const Json& snapshot)
{
    BasketIndex index;
    for (const Json* line : basketLines(snapshot))
        index[basketLineId(*line)] = basketLineQuantity(*line);
    return index;
}

// Each match overwrites the last, so with {a: 2, b: 1} seen and a: 3, b: 1, c: 1 next, a is found
// first and c is returned. Against an empty index the last line of the basket wins. A line that
// has gone from the basket is not noticed.
std::optional<QString> grownBasketLine(const BasketIndex& seen, const Json& next)
{
    std::optional<QString> grown;
    for (const Json* line : basketLines(next)) {
        const QString id = basketLineId(*line);
        const auto before = seen.find(id);
        if (before == seen.end() || basketLineQuantity(*line) > before->second)
            grown = id;
    }
    return grown;
}

QString basketCustomerName(const Json& snapshot, const QString& languageCode)
{
    const Json& customer = jsonMember(snapshot, "customer");
    return pickDisplayName(firstPresent(customer, {"customer_name", "name"}), languageCode);
}

QString basketOrderTypeName(const Json& snapshot)
{
    return jsonText(jsonMember(jsonMember(snapshot, "orderType"), "name"));
}

QString basketItemCount(const Json& snapshot)
{
    const Json& quantity = jsonMember(snapshot, "quantity");
    if (!quantity.is_null())
        return jsonText(quantity);
    // This counts lines, not units: two lines of 3 each show "2".
    return QString::number(basketLines(snapshot).size());
}

BasketLineView basketLineView(const Json& line, const QString& languageCode)
{
    BasketLineView view;
    view.id = basketLineId(line);
    const Json& qty = jsonMember(line, "qty");
    // The quantity is shown as it was sent, not passed through basketLineQuantity, so a text that
    // is no number still appears as written.
    view.quantity = qty.is_null() ? QStringLiteral("1") : jsonText(qty);
    const Json& itemName = jsonMember(jsonMember(line, "item"), "name");
    view.name = pickDisplayName(itemName.is_null() ? jsonMember(line, "name") : itemName, languageCode);

    QStringList names;
    const auto addOption = [&](const Json& option) {
        const Json& values = jsonMember(option, "values");
        if (!values.is_array())
            return;
        for (const Json& value : values) {
            if (!value.is_object())
                continue;
            const QString name = pickDisplayName(firstPresent(value, {"label", "name"}), languageCode);
            if (!name.isEmpty())
                names.push_back(name);
        }
    };
    const Json& options = jsonMember(line, "options");
    // Iterating a JSON object yields its values, so one loop serves both a list of options and an
    // object keyed by option id, the shape OfflineCartEngine builds.
    if (options.is_array() || options.is_object()) {
        for (const Json& option : options) {
            if (option.is_object())
                addOption(option);
        }
    }
    view.options = names.join(QStringLiteral(" · "));
    const Json& takeaway = jsonMember(line, "is_takeaway");
    // The type check guards get<bool>, which throws on a value that is not a boolean.
    view.takeaway = takeaway.is_boolean() && takeaway.get<bool>();
    const Json& note = jsonMember(line, "note");
    view.note = note.is_null() ? QString() : jsonText(note);
    // The choice falls on the first key that is not null, even if that value has no "formatted"
    // text; the price is then empty and "subtotal" is not tried.
    view.price = displayMoney(firstPresent(line, {"total", "subtotal", "unitPrice"}));
    return view;
}

std::vector<BasketTotalRow> basketTotalRows(const Json& snapshot, const QString& languageCode)
{
    std::vector<BasketTotalRow> rows;
    // Leaves out a row without money text, so the callers below need not check for missing values
    // themselves.
    const auto add = [&](const QString& label, bool translate, const Json& money) {
        const QString text = displayMoney(money);
        if (!text.isEmpty())
            rows.push_back({label, translate, text});
    };
    add(QStringLiteral("Subtotal"), true, jsonMember(snapshot, "subTotal"));
    const Json& discount = firstPresent(jsonMember(snapshot, "discount"), {"value", "amount"});
    if (!isZeroMoney(discount))
        add(QStringLiteral("Discount"), true, discount);
    const Json& charges = jsonMember(snapshot, "chargesTotal");
    if (!isZeroMoney(charges))
        add(QStringLiteral("Charges"), true, charges);
    const Json& taxes = jsonMember(snapshot, "taxes");
    if (taxes.is_array()) {
        for (const Json& tax : taxes) {
            if (!tax.is_object())
                continue;
            const Json& amount = firstPresent(tax, {"amount", "total", "value"});
            if (isZeroMoney(amount))
                continue;
            const QString name = pickDisplayName(jsonMember(tax, "name"), languageCode);
            // A tax's own name was already picked for the language, so it must not be translated
            // again; the stand-by label "Tax" is an English key and must be.
            if (name.isEmpty())
                add(QStringLiteral("Tax"), true, amount);
            else
                add(name, false, amount);
        }
    }
    return rows;
}

SlideView slideView(const Json& slide, const QString& languageCode)
{
    return SlideView{jsonText(jsonMember(slide, "id")), jsonText(jsonMember(slide, "thumbnail")),
                     pickDisplayName(jsonMember(slide, "name"), languageCode),
                     displayMoney(firstPresent(slide, {"selling_price", "price"}))};
}

}  // namespace tillora
