/*
 * Reads back what an offline sale kept in its row: the stored text becomes a JSON object or
 * nothing, and amounts are then written from that object's receipt part, with the register
 * settings filling in for whatever it lacks.
 */
#include "data/pos/offline_checkout.h"

#include "data/pos/offline_money.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

std::optional<Json> offlineCheckoutSnapshot(const OrderRow& row)
{
    if (!row.registerCheckout)
        return std::nullopt;
    std::optional<Json> decoded = parseJson(row.registerCheckout->toUtf8());
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    return decoded;
}

QString offlineOrderMoney(const OrderRow& row, const OfflineRegisterSettings& settings, double amount,
                          const QString& languageCode)
{
    const std::optional<Json> snapshot = offlineCheckoutSnapshot(row);
    const Json* receipt = snapshot ? presentValue(*snapshot, "receipt") : nullptr;
    if (receipt && !receipt->is_object())
        receipt = nullptr;
    const qint64 precision =
        (receipt ? cloudWholeNumber(presentValue(*receipt, "precision")) : std::nullopt).value_or(settings.precision);
    // Falls back apart from the precision: a receipt with only a precision of 3 still takes the
    // settings' examples.
    Json examples = settings.moneyExamples.value_or(Json());
    if (const Json* kept = receipt ? presentValue(*receipt, "money_examples") : nullptr)
        examples = *kept;
    return formatOfflineMoney(amount, row.currency, examples, languageCode, precision);
}

}  // namespace tillora
