#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "data/catalog/product_options.h"
#include "json/json.h"

namespace tillora {

// What the product editor holds of one product while it is open: the texts
// as typed, the chosen ids in the order they were chosen, the options and
// the recipe, the photo and the dates. Pure: the dialog draws and edits it.
struct ProductForm {
    QString nameEn;
    QString nameAr;
    QString sku;
    QString descriptionEn;
    QString descriptionAr;
    std::vector<qint64> categories;  // a set that keeps the order of insertion
    std::vector<qint64> taxes;
    bool active = true;
    QString price;
    QString specialPrice;
    QString specialPriceType = QStringLiteral("fixed");
    std::optional<QDate> specialPriceStart;
    std::optional<QDate> specialPriceEnd;
    std::vector<std::shared_ptr<Opt>> options;
    std::optional<qint64> photoMediaId;
    QString photoUrl;
    std::vector<std::shared_ptr<Recipe>> recipe;
    std::optional<QDate> newFrom;
    std::optional<QDate> newTo;
    // The menu the meta is read for and the save names.
    std::optional<qint64> menuId;

    // The form of a product object as the cloud gave it. Beyond the plain
    // copy it keeps what a save must not lose: the special price's dates, and
    // the product's own menu ("menu_id", or a "menu" object's "id").
    static ProductForm prefill(const Json& product);

    // Adds `id` at the end of the set, or takes it out.
    static void choose(std::vector<qint64>& set, qint64 id, bool chosen);

    // The JSON text of the 18 values that say whether anything changed.
    QString fingerprint() const;

    // The first check that fails, in the save's order.
    struct Failure {
        enum class Field { name, price, optionPrice, quantity, loss };
        Field field;
        // An English source text; %1 (and %2) name the value or line.
        QString message;
        QStringList arguments;
        int group = -1;  // the option group, or the recipe line
        int value = -1;  // the value within the group
    };
    std::optional<Failure> check() const;

    // The body of the save (after check() passed).
    Json payload() const;
};

// A date as the cloud takes it: year, month and day, 4-2-2 digits.
QString cloudDay(const QDate& date);

// An ISO-8601 date or date and time as its day; nothing when it is not one.
std::optional<QDate> readDay(const Json& value);

}  // namespace tillora
