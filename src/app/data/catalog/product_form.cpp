/*
 * Carries a product from the cloud's JSON into an editable form and back into the body of a save.
 * prefill reads the product, leaving groups and recipe lines to Opt::from and Recipe::from; check
 * then has to pass before payload runs, because payload writes 0 for a product price that does not
 * parse. Prices stay as typed text until then, so the editor can hold half-typed input.
 * fingerprint puts the form's values into one JSON text, so comparing two of its results tells
 * whether those values changed.
 */
#include "data/catalog/product_form.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

// A plain number, or a money value's "amount"; null gives the empty text.
QString amountText(const Json& value)
{
    return value.is_object() ? jsonText(jsonMember(value, "amount")) : jsonText(value);
}

std::optional<qint64> readId(const Json& value)
{
    // Null is answered here, so cloudWholeNumber is asked only about a value that is present.
    return value.is_null() ? std::nullopt : cloudWholeNumber(&value);
}

// Elements given as numbers or as objects with an "id"; anything that is
// not a whole number is left out.
std::vector<qint64> idSet(const Json& list)
{
    std::vector<qint64> ids;
    if (!list.is_array())
        return ids;
    for (const Json& element : list) {
        const auto id = readId(element.is_object() ? jsonMember(element, "id") : element);
        // The first occurrence decides the place and later ones are dropped: [3, {"id": 1}, 3]
        // gives 3, 1.
        if (id && std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.push_back(*id);
    }
    return ids;
}

// Works on its own copy, so the form's order of choice stays as it is. With the ids sorted, 3, 1
// and 1, 3 give the same fingerprint, and taking a category out and choosing it again does not
// count as a change.
Json sortedIds(std::vector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

Json idList(const std::vector<qint64>& ids)
{
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

// A held date as the fingerprint names it: its midnight in ISO-8601.
Json dayStamp(const std::optional<QDate>& date)
{
    // Null keeps the date's place in the fingerprint's array, where values are told apart by
    // position alone.
    if (!date)
        return Json();
    return toUtf8(QDateTime(*date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

// Blank text is no error here, since an optional number may be left empty; "1,5" or "abc" gives
// true.
bool filledButNoNumber(const QString& text)
{
    return !text.trimmed().isEmpty() && !parseDecimal(text);
}

// How a message names a group, a value or a line: its English name when it
// has one, else its place.
QString named(const QString& name, int place)
{
    const QString trimmed = name.trimmed();
    // Places count from 0 in the code and from 1 in messages, so place 0 reads "#1".
    return trimmed.isEmpty() ? QStringLiteral("#%1").arg(place + 1) : trimmed;
}

}  // namespace

QString cloudDay(const QDate& date)
{
    // Zero-padded to a fixed width: the 5th of March 2026 gives "2026-03-05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> readDay(const Json& value)
{
    QString text = jsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "2026-04-30 23:59:59" is read as with a "T".
    if (text.size() > 10 && text[10] == u' ')
        text[10] = u'T';
    // Whichever reading succeeds, the day is the one written in the text: no conversion to local
    // time is made, so "2026-04-30T23:59:59Z" stays the 30th in every time zone.
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day;
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return moment.date();
    return std::nullopt;
}

ProductForm ProductForm::prefill(const Json& product)
{
    ProductForm form;
    // Anything but an object gives the form of a new product: active, price type "fixed", all
    // lists empty.
    if (!product.is_object())
        return form;
    std::tie(form.nameEn, form.nameAr) = readTranslations(jsonMember(product, "name"));
    std::tie(form.descriptionEn, form.descriptionAr) = readTranslations(jsonMember(product, "description"));
    form.sku = jsonText(jsonMember(product, "sku"));
    form.price = amountText(jsonMember(product, "price"));
    form.specialPrice = amountText(jsonMember(product, "special_price"));
    const Json& type = jsonMember(product, "special_price_type");
    form.specialPriceType = type.is_null() ? QStringLiteral("fixed") : jsonText(type);
    const Json& active = jsonMember(product, "is_active");
    // Only an explicit false switches the product off; a missing member, null or a number such as
    // 0 leaves it active.
    form.active = !(active.is_boolean() && !active.get<bool>());
    form.categories = idSet(jsonMember(product, "categories"));
    form.taxes = idSet(jsonMember(product, "taxes"));
    if (const Json& options = jsonMember(product, "options"); options.is_array()) {
        for (const Json& option : options) {
            // Elements that are not objects are skipped, so a group's index in the form can differ
            // from its index in the JSON. Groups are held by shared_ptr: a copied ProductForm
            // points at the same groups, and an edit through one copy shows in the other.
            if (option.is_object())
                form.options.push_back(std::make_shared<Opt>(Opt::from(option)));
        }
    }
    // The id is what payload sends; the URL goes into neither payload nor fingerprint. The preview
    // image stands in only when "url" is null or missing.
    if (const Json& thumbnail = jsonMember(product, "thumbnail"); thumbnail.is_object()) {
        form.photoMediaId = readId(jsonMember(thumbnail, "id"));
        const Json& url = jsonMember(thumbnail, "url");
        form.photoUrl = jsonText(url.is_null() ? jsonMember(thumbnail, "preview_image_url") : url);
    }
    if (const Json& lines = jsonMember(product, "ingredients"); lines.is_array()) {
        for (const Json& line : lines) {
            if (line.is_object())
                form.recipe.push_back(std::make_shared<Recipe>(Recipe::from(line)));
        }
    }
    form.newFrom = readDay(jsonMember(product, "new_from"));
    form.newTo = readDay(jsonMember(product, "new_to"));
    // Kept so that saving an unchanged product keeps its schedule.
    form.specialPriceStart = readDay(jsonMember(product, "special_price_start"));
    form.specialPriceEnd = readDay(jsonMember(product, "special_price_end"));
    // Kept so that saving does not move the product to another menu.
    form.menuId = readId(jsonMember(product, "menu_id"));
    // The flat "menu_id" wins; without a usable one, {"menu": {"id": 7}} gives 7.
    if (!form.menuId)
        form.menuId = readId(jsonMember(jsonMember(product, "menu"), "id"));
    return form;
}

// Asking for the state an id already has changes nothing, so the set gains no duplicates, and
// erasing a single match is enough. An id taken out and chosen again moves to the end.
void ProductForm::choose(std::vector<qint64>& set, qint64 id, bool chosen)
{
    const auto at = std::find(set.begin(), set.end(), id);
    if (chosen && at == set.end())
        set.push_back(id);
    else if (!chosen && at != set.end())
        set.erase(at);
}

// The form's own texts go in as typed, so a price changed from "2" to "2.0" counts as a change.
// Options and recipe lines go through toJson, where both spellings become the same number. menuId
// is left out, as is photoUrl.
QString ProductForm::fingerprint() const
{
    Json options = Json::array();
    for (const auto& option : this->options)
        options.push_back(option->toJson());
    Json lines = Json::array();
    for (const auto& line : recipe)
        lines.push_back(line->toJson());
    Json values = Json::array({toUtf8(nameEn), toUtf8(nameAr), toUtf8(sku), toUtf8(descriptionEn),
                               toUtf8(descriptionAr), sortedIds(categories), sortedIds(taxes), active, toUtf8(price),
                               toUtf8(specialPrice), toUtf8(specialPriceType), dayStamp(specialPriceStart),
                               dayStamp(specialPriceEnd), std::move(options), std::move(lines),
                               photoMediaId ? Json(*photoMediaId) : Json(), dayStamp(newFrom), dayStamp(newTo)});
    return fromUtf8(values.dump());
}

std::optional<ProductForm::Failure> ProductForm::check() const
{
    using Field = Failure::Field;
    if (nameEn.trimmed().isEmpty())
        return Failure{Field::name, QStringLiteral("name_en_required"), {}};
    // Blank text does not parse, so this price is required, unlike the option prices below. 0
    // passes and -1 does not.
    const auto base = parseDecimal(price);
    if (!base || *base < 0)
        return Failure{Field::price, QStringLiteral("price_invalid"), {}};
    // A filled-in number that does not read would reach the cloud as 0 or null.
    for (int g = 0; g < int(options.size()); ++g) {
        const Opt& option = *options[size_t(g)];
        for (int v = 0; v < int(option.values.size()); ++v) {
            const OptValue& value = *option.values[size_t(v)];
            // The failure carries zero-based indexes beside the names for the message: an unnamed
            // third value of the first group "Size" gives "#3" and "Size", with group 0 and value
            // 2.
            if (filledButNoNumber(value.price))
                return Failure{Field::optionPrice,
                               QStringLiteral("Enter a valid price for the value %1 of the option %2"),
                               {named(value.labelEn, v), named(option.nameEn, g)}, g, v};
        }
    }
    for (int l = 0; l < int(recipe.size()); ++l) {
        const Recipe& line = *recipe[size_t(l)];
        if (!line.ingredientId)
            continue;  // not sent
        if (filledButNoNumber(line.quantity))
            return Failure{Field::quantity, QStringLiteral("Enter a valid quantity on recipe line %1"),
                           {QString::number(l + 1)}, l};
        if (filledButNoNumber(line.lossPct))
            return Failure{Field::loss, QStringLiteral("Enter a valid loss % on recipe line %1"),
                           {QString::number(l + 1)}, l};
    }
    return std::nullopt;
}

Json ProductForm::payload() const
{
    Json body = Json::object();
    body["name"] = bilingual(nameEn, nameAr);
    // One filled language is enough to send the description. With just the Arabic filled, "en"
    // goes out as empty text.
    if (!descriptionEn.trimmed().isEmpty() || !descriptionAr.trimmed().isEmpty())
        body["description"] = bilingual(descriptionEn, descriptionAr);
    if (menuId)
        body["menu_id"] = *menuId;
    // Once check has passed, the price is known to parse and the 0 is not used.
    body["price"] = parseDecimal(price).value_or(0.0);
    body["is_active"] = active;
    if (!sku.trimmed().isEmpty())
        body["sku"] = toUtf8(sku.trimmed());
    // Sent even when empty, and in the order of choice, in contrast to the sorted ids of the
    // fingerprint.
    body["categories"] = idList(categories);
    body["taxes"] = idList(taxes);
    // A blank special price leaves out its type and dates too, even when the form still holds
    // dates.
    if (!specialPrice.trimmed().isEmpty()) {
        const auto special = parseDecimal(specialPrice);
        body["special_price"] = special ? Json(*special) : Json();
        body["special_price_type"] = toUtf8(specialPriceType);
        if (specialPriceStart)
            body["special_price_start"] = toUtf8(cloudDay(*specialPriceStart));
        if (specialPriceEnd)
            body["special_price_end"] = toUtf8(cloudDay(*specialPriceEnd));
    }
    Json list = Json::array();
    for (const auto& option : options)
        list.push_back(option->toJson());
    body["options"] = std::move(list);
    Json lines = Json::array();
    for (const auto& line : recipe) {
        // check skips the same lines. The two conditions must stay alike, or a line sent here
        // could carry a number that was not checked.
        if (line->ingredientId)
            lines.push_back(line->toJson());
    }
    body["ingredients"] = std::move(lines);
    // Media id 42 gives "files": {"thumbnail": 42}; without a photo the member is left out.
    if (photoMediaId)
        body["files"] = Json{{"thumbnail", *photoMediaId}};
    if (newFrom)
        body["new_from"] = toUtf8(cloudDay(*newFrom));
    if (newTo)
        body["new_to"] = toUtf8(cloudDay(*newTo));
    return body;
}

}  // namespace tillora
