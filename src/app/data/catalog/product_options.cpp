/*
 * Converts option groups, their values and recipe lines between the cloud's JSON and the texts the
 * editor holds, with number and translation helpers for both directions. The from functions accept
 * several shapes of a member and keep numbers as text, while the toJson methods parse them again.
 * A number that does not read is replaced by 0 or null without any report, so a caller that wants
 * to refuse it has to test the text with parseDecimal first.
 */
#include "data/catalog/product_options.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

// An "id" of an object, else the value itself, as text.
QString idText(const Json& value)
{
    return jsonText(value.is_object() ? jsonMember(value, "id") : value);
}

}  // namespace

std::optional<double> parseDecimal(const QString& text)
{
    // The pattern is compiled once, on the first call. "5", "5.", ".5" and "1e3" match; "." and
    // "1,5" do not.
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString trimmed = text.trimmed();
    // \d would take other scripts' digits too.
    for (const QChar c : trimmed) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // The pattern does not limit the size: "1e999" matches but does not fit a double, and is
    // refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::pair<QString, QString> readTranslations(const Json& value)
{
    if (value.is_object())
        return {jsonText(jsonMember(value, "en")), jsonText(jsonMember(value, "ar"))};
    return {jsonText(value), QString()};
}

Json bilingual(const QString& en, const QString& ar)
{
    const QString english = en.trimmed();
    const QString arabic = ar.trimmed();
    Json text = Json::object();
    text["en"] = toUtf8(english);
    text["ar"] = toUtf8(arabic.isEmpty() ? english : arabic);
    return text;
}

bool hasValuesFor(const std::optional<QString>& type)
{
    // The match is exact, capitals included; no type at all gives false.
    return type && (*type == u"select" || *type == u"multiple_select" || *type == u"checkbox" || *type == u"radio");
}

OptValue OptValue::from(const Json& json)
{
    OptValue value;
    std::tie(value.labelEn, value.labelAr) = readTranslations(jsonMember(json, "label"));
    const Json& price = jsonMember(json, "price");
    value.price = price.is_object() ? jsonText(jsonMember(price, "amount")) : jsonText(price);
    const Json& type = jsonMember(json, "price_type");
    // The price type may come as text or as an object whose "id" is that text. Only null or a
    // missing member falls back to "fixed".
    value.priceType = type.is_null() ? QStringLiteral("fixed") : idText(type);
    return value;
}

Json OptValue::toJson() const
{
    Json json = Json::object();
    json["label"] = bilingual(labelEn, labelAr);
    json["price"] = parseDecimal(price).value_or(0.0);
    json["price_type"] = toUtf8(priceType);
    return json;
}

Opt Opt::from(const Json& json)
{
    Opt opt;
    std::tie(opt.nameEn, opt.nameAr) = readTranslations(jsonMember(json, "name"));
    opt.type = idText(jsonMember(json, "type"));
    const Json& required = jsonMember(json, "is_required");
    // Only an explicit true makes the group required, so a missing or odd value leaves it
    // optional.
    opt.required = required.is_boolean() && required.get<bool>();
    const Json& values = jsonMember(json, "values");
    if (values.is_array()) {
        for (const Json& value : values) {
            if (value.is_object())
                opt.values.push_back(std::make_shared<OptValue>(OptValue::from(value)));
        }
    }
    return opt;
}

Json Opt::toJson() const
{
    Json json = Json::object();
    json["name"] = bilingual(nameEn, nameAr);
    // The two kinds of missing type stay apart here: none goes out as null, the empty text of a
    // group read without one as "".
    json["type"] = type ? Json(toUtf8(*type)) : Json();
    json["is_required"] = required;
    Json list = Json::array();
    for (const auto& value : values)
        list.push_back(value->toJson());
    json["values"] = std::move(list);
    return json;
}

Recipe Recipe::from(const Json& json)
{
    Recipe line;
    const Json& ingredient = jsonMember(json, "ingredient");
    // An "ingredient" object wins outright: when its own id is unusable, "ingredient_id" is not
    // tried. Both branches are references to stored JSON, so the address taken is not that of a
    // temporary.
    line.ingredientId = cloudWholeNumber(&(ingredient.is_object() ? jsonMember(ingredient, "id") : jsonMember(json, "ingredient_id")));
    line.quantity = jsonText(jsonMember(json, "quantity"));
    line.lossPct = jsonText(jsonMember(json, "loss_pct"));
    line.note = jsonText(jsonMember(json, "note"));
    return line;
}

Json Recipe::toJson() const
{
    Json json = Json::object();
    // The null shows up in the form's fingerprint, which takes every line; its payload drops lines
    // without an ingredient.
    json["ingredient_id"] = ingredientId ? Json(*ingredientId) : Json();
    json["quantity"] = parseDecimal(quantity).value_or(0.0);
    if (!lossPct.trimmed().isEmpty()) {
        const auto loss = parseDecimal(lossPct);
        json["loss_pct"] = loss ? Json(*loss) : Json();
    }
    if (!note.trimmed().isEmpty())
        json["note"] = toUtf8(note.trimmed());
    return json;
}

}  // namespace tillora
