/*
 * Supplies the two customer providers: one reads the cached configuration once, the other passes
 * the repository's rows and errors on to a stream sink for as long as it is watched.
 */
#include "data/pos/known_customers.h"

#include "data/pos/pos_cache_store.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/repository_providers.h"

namespace tillora::detail {

QCoro::Task<Json> loadCachedCustomers(state::Ref ref)
{
    (void)ref;
    const PosCacheStore store;
    QCoro::Task<std::optional<Json>> loading = store.loadConfig();
    const std::optional<Json> cached = co_await std::move(loading);
    if (cached && cached->is_object()) {
        const Json& customers = jsonMember(*cached, "customers");
        if (customers.is_array())
            co_return customers;
    }
    co_return Json::array();
}

void watchLocalCustomers(state::Ref& ref, state::StreamSink<std::vector<CustomerRow>> sink)
{
    auto customers = ref.watch(customerRepositoryProvider);
    auto watch = customers->watchAll([sink](std::vector<CustomerRow> rows) { sink.add(std::move(rows)); },
                                     [sink](std::exception_ptr error) { sink.addError(error); });
    // Ends the repository subscription along with the provider; without it the callbacks would go
    // on feeding a sink nobody listens to.
    ref.onDispose([watch]() mutable { watch.cancel(); });
}

}  // namespace tillora::detail
