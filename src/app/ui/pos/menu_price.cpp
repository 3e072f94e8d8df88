/*
 * Finds a product's price in loosely typed JSON and writes it by one of three routes: the offline
 * formatter, the ready-made text, or plain formatting with 2 decimals.
 */
#include "ui/pos/menu_price.h"

#include <cmath>

#include "data/money_text.h"
#include "data/pos/offline_money.h"
#include "data/pos/pos_state.h"

namespace tillora {

QString menuPrice(const Json& product, const PosState* state, const QString& languageCode)
{
    const Json& price = product.contains("selling_price") ? jsonMember(product, "selling_price")
                                                           : jsonMember(product, "price");
    const Json& amount = price.is_object() ? jsonMember(price, "amount") : price;
    const Json& config = state ? *state->config : Json();
    const Json& currency = jsonMember(config, "currency");
    const QString currencyText = currency.is_null() ? QString() : jsonText(currency);
    // An offline price without a numeric amount falls through to the routes below.
    if (state && state->offline && amount.is_number()) {
        const Json& precision = jsonMember(jsonMember(*state->cart, "total"), "precision");
        // Cut toward zero: 2.9 gives 2. A precision that is not a number also gives 2.
        const qint64 decimals = precision.is_number() ? qint64(std::trunc(precision.get<double>())) : 2;
        const Json& examples = jsonMember(config, "money_examples");
        return formatOfflineMoney(amount.get<double>(), currencyText, examples.is_object() ? examples : Json(),
                                  languageCode, decimals);
    }
    if (price.is_object()) {
        const Json& formatted = jsonMember(price, "formatted");
        return formatted.is_null() ? QString() : jsonText(formatted);
    }
    // A price that is neither an object nor a number, such as text, is written as zero.
    return money(price.is_number() ? price.get<double>() : 0.0, currencyText, 2);
}

}  // namespace tillora
