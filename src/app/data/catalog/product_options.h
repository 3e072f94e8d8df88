#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "json/json.h"

namespace tillora {

// The trimmed text as a decimal number: an optional sign, digits with an
// optional decimal point, an optional exponent. A decimal comma, digit
// grouping, other digits, NaN and Infinity do not parse.
std::optional<double> parseDecimal(const QString& text);

// A translatable value as the editor reads it: an object's "en" and "ar"
// members as text, else the value's text as English and no Arabic.
std::pair<QString, QString> readTranslations(const Json& value);

// A translatable text: "en" the trimmed English, "ar" the trimmed Arabic, or
// the trimmed English when the Arabic is empty.
Json bilingual(const QString& en, const QString& ar);

// The option types that carry values: select, multiple_select, checkbox, radio.
bool hasValuesFor(const std::optional<QString>& type);

// One value of an option group: its label, the extra price as typed, and
// its price type (no control: read ones keep theirs, new ones are "fixed").
struct OptValue {
    QString labelEn;
    QString labelAr;
    QString price;
    QString priceType = QStringLiteral("fixed");

    static OptValue from(const Json& json);
    // "label", "price" (0 when empty or not a number), "price_type".
    Json toJson() const;
};

// One option group of a product (a size, extras): values are held even
// while its type carries none, and sent all the same.
struct Opt {
    QString nameEn;
    QString nameAr;
    // None for a new group whose type was never chosen; a group read without
    // one has the empty text.
    std::optional<QString> type;
    bool required = false;
    std::vector<std::shared_ptr<OptValue>> values;

    static Opt from(const Json& json);
    // "name", "type", "is_required", "values".
    Json toJson() const;
    bool hasValues() const { return hasValuesFor(type); }
};

// One recipe line: the ingredient, the quantity used per sale and the loss,
// as typed; the note has no control and is sent back as read.
struct Recipe {
    std::optional<qint64> ingredientId;
    QString quantity;
    QString lossPct;
    QString note;

    static Recipe from(const Json& json);
    // "ingredient_id", "quantity" (0 when empty or not a number), "loss_pct"
    // only when filled in (null when not a number), "note" only when filled in.
    Json toJson() const;
};

}  // namespace tillora
