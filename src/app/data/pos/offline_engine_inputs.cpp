/*
 * Gathers what a cart engine starts from. One function merges configuration, menu, cached register
 * settings and local products into a single value, without any waiting. The other is a coroutine
 * that can supply the product list: it turns the first delivery of a repository watch, rows or
 * error, into its own result. The coroutine owns the state it shares with the watch's callbacks,
 * which hold it only weakly.
 */
#include "data/pos/offline_engine_inputs.h"

#include <exception>

#include "async/completion.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/product_repository.h"

namespace tillora {

OfflineCartInputs offlineCartInputs(const Json& configuration, const Json& menu,
                                    const OfflineRegisterSettings& cached, const std::vector<Product>& products,
                                    QString orderType, QString languageCode)
{
    OfflineCartInputs inputs;
    // Both hashes are keyed by server id, so a product without one has no place here; of two with
    // the same id the later wins.
    for (const Product& product : products) {
        if (!product.serverId)
            continue;
        inputs.basePrices.insert(*product.serverId, product.price);
        inputs.productUuids.insert(*product.serverId, product.uuid);
    }
    if (const Json* list = menu.is_object() ? presentValue(menu, "products") : nullptr; list && list->is_array())
        inputs.menuProducts = *list;
    if (const Json* taxes = presentValue(configuration, "taxes"))
        inputs.taxes = *taxes;
    inputs.orderType = std::move(orderType);

    const Json* currency = presentValue(configuration, "currency");
    const QString configured = currency ? plainText(*currency) : QString();
    // A configured currency whose text is empty counts as missing, so the cached one stands in.
    inputs.currency = configured.isEmpty() ? cached.currency : configured;
    inputs.precision =
        cloudWholeNumber(presentValue(configuration, "currency_precision")).value_or(cached.precision);

    if (const Json* examples = presentValue(configuration, "money_examples"); examples && examples->is_object())
        inputs.moneyExamples = *examples;
    else if (cached.moneyExamples)
        inputs.moneyExamples = *cached.moneyExamples;
    inputs.languageCode = std::move(languageCode);
    inputs.settlementPrecision = cloudWholeNumber(presentValue(configuration, "settlement_precision"));
    return inputs;
}

namespace {

struct FirstSnapshot {
    Completion arrived;
    std::vector<Product> rows;
    std::exception_ptr error;
};

}  // namespace

QCoro::Task<std::vector<Product>> firstProductSnapshot(std::shared_ptr<ProductRepository> products)
{
    auto snapshot = std::make_shared<FirstSnapshot>();
    std::weak_ptr<FirstSnapshot> weak = snapshot;
    sql::SqlWatch watch = products->watchAll(
        [weak](std::vector<Product> rows) {
            // Only the first delivery counts; a later one would otherwise replace the rows after
            // the wait was over.
            if (auto target = weak.lock(); target && !target->arrived.isFinished()) {
                target->rows = std::move(rows);
                target->arrived.finish();
            }
        },
        [weak](std::exception_ptr error) {
            if (auto target = weak.lock(); target && !target->arrived.isFinished()) {
                target->error = error;
                target->arrived.finish();
            }
        });
    // Points at the member but shares ownership of the whole state.
    std::shared_ptr<Completion> arrived(snapshot, &snapshot->arrived);
    co_await Completion::wait(arrived);
    // Stopped before the rethrow, so a failed first delivery ends the watch too.
    watch.cancel();
    if (snapshot->error)
        std::rethrow_exception(snapshot->error);
    co_return std::move(snapshot->rows);
}

}  // namespace tillora
