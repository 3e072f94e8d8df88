/*
 * Prices a cart on the till and writes it out as a JSON snapshot. The constructor indexes the menu
 * by product id; addItem then fixes a line's base price and option prices from it, and the setters
 * change single lines by their id. build works out all amounts afresh from the lines, taxes,
 * discount and delivery zone and stores nothing back. Its main idea is to take included taxes out
 * of each gross price to get a net, then add taxes to that net.
 */
#include "data/pos/offline_cart_engine.h"

#include <algorithm>

#include <QUuid>

#include "data/pos/offline_money.h"
#include "data/pos/offline_tax.h"
#include "data/product_display_name.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

namespace {

// A price as the menu writes it: a number (or numeric text), or an object
// whose "amount" is one.
std::optional<double> priceValue(const Json* value)
{
    // An object is read by its "amount" alone; one without it gives nothing, which lets callers
    // try another key.
    if (value && value->is_object())
        return cloudDouble(presentValue(*value, "amount"));
    return cloudDouble(value);
}

// The first object of `list` whose "id", as text, is `id`.
const Json* entryWithId(const Json* list, const QString& id)
{
    if (!list || !list->is_array())
        return nullptr;
    for (const Json& entry : *list) {
        const Json* entryId = presentValue(entry, "id");
        if (entryId && plainText(*entryId) == id)
            return &entry;
    }
    return nullptr;
}

Json valueOrNull(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    return value ? *value : Json();
}

// What the chosen options add to one unit's price, and their names keyed by option id in the shape
// the snapshot's "options" uses.
struct PricedOptions {
    double total = 0;
    Json lines = Json::object();
};

// One value per option; a pair that names no option or value of the
// product (a list of value ids among them) is skipped. A percent price is
// that share of the product's base price.
PricedOptions priceOptions(const Json* product, const Json& options, double productBase)
{
    PricedOptions priced;
    if (!options.is_object())
        return priced;
    const Json* definitions = product ? presentValue(*product, "options") : nullptr;
    for (const auto& [optionId, valueId] : options.items()) {
        const Json* option = entryWithId(definitions, fromUtf8(optionId));
        if (!option)
            continue;
        const Json* value = entryWithId(presentValue(*option, "values"), plainText(valueId));
        if (!value)
            continue;
        // A value without a readable price costs nothing extra but is still listed on the line.
        double price = priceValue(presentValue(*value, "price")).value_or(0);
        const Json* priceType = presentValue(*value, "price_type");
        // A percent price of 10 on a base of 50 adds 5. The share is worked out once, when the
        // item is added, so a later price override leaves it at 5.
        if (priceType && (jsonText(*priceType) == u"percent" || jsonText(*priceType) == u"percentage"))
            price = price * productBase / 100;
        priced.total += price;
        priced.lines[optionId] = Json{{"name", valueOrNull(*option, "name")},
                                      {"values", Json::array({Json{{"label", valueOrNull(*value, "label")}}})}};
    }
    return priced;
}

}  // namespace

OfflineCartEngine::OfflineCartEngine(OfflineCartInputs inputs)
    : currency_(std::move(inputs.currency)),
      precision_(inputs.precision),
      basePrices_(std::move(inputs.basePrices)),
      productUuids_(std::move(inputs.productUuids)),
      taxes_(std::move(inputs.taxes)),
      orderType_(std::move(inputs.orderType)),
      moneyExamples_(std::move(inputs.moneyExamples)),
      languageCode_(std::move(inputs.languageCode)),
      settlementPrecision_(inputs.settlementPrecision)
{
    // Without a menu list the index stays empty, and basePriceOf falls back to basePrices_.
    if (!inputs.menuProducts.is_array())
        return;
    for (Json& product : inputs.menuProducts) {
        // A product whose id does not read can't be added by id anyway.
        if (const auto id = cloudWholeNumber(presentValue(product, "id")))
            menuProducts_.insert(*id, std::move(product));
    }
}

// The pointer leads into menuProducts_ and is null for an unknown id, which callers must check.
const Json* OfflineCartEngine::menuProduct(qint64 productId) const
{
    const auto found = menuProducts_.constFind(productId);
    return found == menuProducts_.constEnd() ? nullptr : &*found;
}

// Tries "selling_price", then "price", then the separate base price table, and ends at 0. A key
// that is there but does not read as a price is passed over like a missing one.
double OfflineCartEngine::basePriceOf(qint64 productId) const
{
    if (const Json* product = menuProduct(productId)) {
        for (const char* key : {"selling_price", "price"}) {
            if (const auto price = priceValue(presentValue(*product, key)))
                return *price;
        }
    }
    return basePrices_.value(productId, 0);
}

// Appends a new line with its own id, even for a product already in the cart, so two adds can
// differ in options or note. A product the menu lacks is still added, with an empty name and the
// price basePriceOf finds. A quantity below 1 adds nothing and gives no id.
std::optional<QString> OfflineCartEngine::addItem(qint64 productId, const Json& options, qint64 qty)
{
    if (qty < 1)
        return std::nullopt;
    const Json* product = menuProduct(productId);
    OfflineLine line;
    line.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.productId = productId;
    if (const auto uuid = productUuids_.constFind(productId); uuid != productUuids_.constEnd())
        line.productUuid = *uuid;
    if (const Json* name = product ? presentValue(*product, "name") : nullptr)
        line.name = jsonText(*name);
    line.basePrice = basePriceOf(productId);
    line.qty = qty;
    // Must follow the base price, which percent options are reckoned from.
    PricedOptions priced = priceOptions(product, options, line.basePrice);
    line.optionsTotal = priced.total;
    line.optionLines = std::move(priced.lines);
    // The raw choice is kept beside optionLines, which holds just the names to show.
    if (options.is_object())
        line.options = options;
    lines_.push_back(std::move(line));
    // `line` has been moved from, so the id is read from the stored copy.
    return lines_.back().id;
}

// Runs `change` on the line with this id; an unknown id changes nothing.
template <typename Change>
void OfflineCartEngine::changeLines(const QString& lineId, Change change)
{
    for (OfflineLine& line : lines_) {
        if (line.id == lineId)
            change(line);
    }
}

void OfflineCartEngine::setQty(const QString& lineId, qint64 qty)
{
    if (qty <= 0) {
        remove(lineId);
        return;
    }
    changeLines(lineId, [qty](OfflineLine& line) { line.qty = qty; });
}

void OfflineCartEngine::remove(const QString& lineId)
{
    std::erase_if(lines_, [&lineId](const OfflineLine& line) { return line.id == lineId; });
}

void OfflineCartEngine::setPriceOverride(const QString& lineId, std::optional<double> price)
{
    // No price clears the override, and build goes back to the line's base price.
    changeLines(lineId, [price](OfflineLine& line) { line.priceOverride = price; });
}

void OfflineCartEngine::setNote(const QString& lineId, const std::optional<QString>& note)
{
    // An empty note is stored as none, so build leaves out the "note" key.
    const std::optional<QString> kept = note && !note->isEmpty() ? note : std::nullopt;
    changeLines(lineId, [&kept](OfflineLine& line) { line.note = kept; });
}

void OfflineCartEngine::setTakeaway(const QString& lineId, bool takeaway)
{
    changeLines(lineId, [takeaway](OfflineLine& line) { line.isTakeaway = takeaway; });
}

// Drops what belongs to one sale; the menu, taxes, order type and currency stay for the next.
void OfflineCartEngine::clear()
{
    lines_.clear();
    discount_ = Json();
    deliveryZone_ = Json();
    customer_ = Json();
}

double OfflineCartEngine::deliveryFee() const
{
    const Json* fee = presentValue(deliveryZone_, "fee");
    if (!fee)
        return 0;
    if (fee->is_number())
        return fee->get<double>();
    // A fee written as text is not a fee the cloud would charge either.
    if (fee->is_object())
        return priceValue(fee).value_or(0);
    return 0;
}

// The kind is "type", else "discount_type"; the value "value", else
// "amount". Neither kind may take more than `amount`: a cart total below
// zero would be stored and paid out as a refund.
double OfflineCartEngine::discountOn(double amount) const
{
    if (!discount_.is_object())
        return 0;
    const Json* kind = presentValue(discount_, "type");
    if (!kind)
        kind = presentValue(discount_, "discount_type");
    std::optional<double> value = cloudDouble(presentValue(discount_, "value"));
    if (!value)
        value = cloudDouble(presentValue(discount_, "amount"));
    // Any kind containing "percent" is a share: 10 on an amount of 80 takes 8. Other kinds, or
    // none, are a fixed sum: 100 on 80 is cut to 80 below.
    const double taken = kind && jsonText(*kind).toLower().contains(u"percent") ? amount * value.value_or(0) / 100
                                                                                 : value.value_or(0);
    return std::min(taken, amount);
}

// "amount" carries the number as computed; precision_ is applied to the text alone.
Json OfflineCartEngine::money(double amount) const
{
    return Json{{"formatted", toUtf8(formatOfflineMoney(amount, currency_, moneyExamples_, languageCode_, precision_))},
                {"amount", amount},
                {"precision", precision_},
                {"currency", toUtf8(currency_)}};
}

// Nets and line taxes come first, because the order taxes need their sums, and the discount needs
// the order taxes. Take one line at 110 with an included order tax of 10: net 100, subtotal 100,
// order tax 10, total 110 again.
Json OfflineCartEngine::build() const
{
    const std::vector<OfflineTax> orderRules = OfflineTax::forOrder(taxes_, orderType_);
    std::vector<OfflineTax> inclusiveOrderRules;
    std::copy_if(orderRules.begin(), orderRules.end(), std::back_inserter(inclusiveOrderRules),
                 [](const OfflineTax& rule) { return rule.inclusive; });
    // Inclusive order tax id → the net of the lines whose own rules lack
    // that id: a line that already carries the tax is not taxed again.
    QHash<qint64, double> netLacking;
    for (const OfflineTax& rule : inclusiveOrderRules) {
        // The 0 matters: if every line carries the tax itself, its base stays 0 instead of falling
        // back to the sum of all nets.
        if (rule.id)
            netLacking.insert(*rule.id, 0);
    }

    double subtotal = 0;
    double inclusiveLineTax = 0;
    double netSum = 0;
    Json items = Json::array();
    for (const OfflineLine& line : lines_) {
        // An override replaces the base price alone; the options are still added on top.
        const double unit = line.priceOverride.value_or(line.basePrice);
        const double gross = (unit + line.optionsTotal) * static_cast<double>(line.qty);
        const Json* product = menuProduct(line.productId);
        const std::vector<OfflineTax> lineRules =
            OfflineTax::forOrder(product ? valueOrNull(*product, "taxes") : Json(), orderType_);
        // The gross price contains the included taxes of both the line and the order, so both sets
        // go into finding the net.
        std::vector<OfflineTax> withOrderRules = lineRules;
        withOrderRules.insert(withOrderRules.end(), inclusiveOrderRules.begin(), inclusiveOrderRules.end());
        const double net = OfflineTax::netOfIncludedTax(withOrderRules, gross);

        double lineTax = 0;
        for (const OfflineTaxAmount& tax : OfflineTax::calculate(lineRules, net, net)) {
            lineTax += tax.amount;
            // Summed apart because the base of exclusive order taxes must leave these amounts out.
            if (tax.rule.inclusive)
                inclusiveLineTax += tax.amount;
        }
        for (auto lacking = netLacking.begin(); lacking != netLacking.end(); ++lacking) {
            // With order tax 3, a line of net 100 that carries tax 3 and one of net 50 that does
            // not, the base for tax 3 becomes 50.
            const bool carried = std::any_of(lineRules.begin(), lineRules.end(),
                                             [id = lacking.key()](const OfflineTax& rule) { return rule.id == id; });
            if (!carried)
                lacking.value() += net;
        }

        const QString shownName = productDisplayName(line.name, languageCode_);
        // "unitPrice" is the net for one unit, options included, while "original_price" ignores
        // any override and has no tax taken out. An included order tax is not part of the line's
        // "total"; it appears in the order's "taxes".
        Json item{{"id", toUtf8(line.id)},
                  {"qty", line.qty},
                  {"item", Json{{"id", line.productId}, {"name", toUtf8(shownName)}}},
                  {"unitPrice", money(line.qty != 0 ? net / static_cast<double>(line.qty) : 0)},
                  {"taxTotal", money(lineTax)},
                  {"total", money(net + lineTax)},
                  {"is_price_overridden", line.priceOverride.has_value()},
                  {"original_price", money(line.basePrice + line.optionsTotal)}};
        if (line.optionLines.is_object() && !line.optionLines.empty())
            item["options"] = line.optionLines;
        if (line.note)
            item["note"] = toUtf8(*line.note);
        item["is_takeaway"] = line.isTakeaway;
        items.push_back(std::move(item));

        // The subtotal holds the line taxes, included and exclusive alike; netSum holds none.
        subtotal += net + lineTax;
        netSum += net;
    }

    const double fee = deliveryFee();
    // A rule without an id can't be matched against the lines' own rules, so it is reckoned on all
    // nets.
    const auto inclusiveBaseOf = [&netLacking, netSum](const OfflineTax& rule) {
        return rule.id ? netLacking.value(*rule.id, netSum) : netSum;
    };
    double orderTax = 0;
    double inclusiveOrderTax = 0;
    Json taxes = Json::array();
    // Exclusive order taxes on the lines' nets with their exclusive taxes
    // and the fee; inclusive ones on the nets alone.
    const double exclusiveBase = subtotal - inclusiveLineTax + fee;
    // With nets of 100, an exclusive line tax of 5, an included one of 10 and a fee of 20, the
    // subtotal is 115 and the exclusive base 115 - 10 + 20 = 125.
    for (const OfflineTaxAmount& tax : OfflineTax::calculate(orderRules, exclusiveBase, inclusiveBaseOf)) {
        taxes.push_back(Json{{"id", tax.rule.id ? Json(*tax.rule.id) : Json()},
                             {"name", toUtf8(tax.rule.name)},
                             {"amount", money(tax.amount)}});
        orderTax += tax.amount;
        if (tax.rule.inclusive)
            inclusiveOrderTax += tax.amount;
    }

    // The discount is reckoned on the goods with their included taxes, without the fee or
    // exclusive order taxes, and does not lower any tax base. With a subtotal of 100 and 10 of
    // included order tax, 10 percent takes 11 and leaves 99.
    const double discount = discountOn(subtotal + inclusiveOrderTax);
    // Inclusive order taxes were taken out of each line's net; they come
    // back here, once.
    const double total = subtotal - discount + fee + orderTax;

    Json charges = Json::array();
    // Without a fee the list stays empty, though "chargesTotal" is still written as zero, which
    // basketTotalRows hides.
    if (fee > 0) {
        const QString zoneName = jsonText(valueOrNull(deliveryZone_, "name"));
        charges.push_back(Json{{"id", "delivery"},
                               {"name", toUtf8(zoneName.isEmpty() ? QStringLiteral("Delivery") : zoneName)},
                               {"amount", money(fee)}});
    }
    // Stays null without a discount. "value" is the money taken off, not the rate: 11 in the
    // example above, not 10.
    Json discountEntry;
    if (discount_.is_object()) {
        discountEntry = Json{{"id", valueOrNull(discount_, "id")},
                             {"name", valueOrNull(discount_, "name")},
                             {"value", money(discount)}};
    }

    // basketTotalRows and basketLineView read these same keys, so a renamed key would silently
    // drop its text from a display showing this snapshot. There is no "quantity" here, so
    // basketItemCount would count the lines.
    return Json{{"items", std::move(items)},
                {"subTotal", money(subtotal)},
                {"total", money(total)},
                {"taxes", std::move(taxes)},
                {"charges", std::move(charges)},
                {"chargesTotal", money(fee)},
                {"discount", std::move(discountEntry)},
                {"customer", customer_.is_object() ? customer_ : Json()}};
}

}  // namespace tillora
