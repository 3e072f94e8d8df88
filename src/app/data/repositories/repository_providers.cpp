/*
 * Builds the repositories from the watched database provider and feeds product rows from a
 * database watch into a stream sink. The build functions share one template, and the two product
 * streams share one helper that differs only in the member function it is handed. Because these go
 * through watched providers, a change of database reaches the repositories first and the streams
 * through them.
 */
#include "data/repositories/repository_providers.h"

namespace tillora {

namespace {

template <class Repository>
std::shared_ptr<Repository> overDatabase(state::Ref& ref)
{
    return std::make_shared<Repository>(ref.watch(appDatabaseProvider));
}

using ProductStream = sql::SqlWatch (ProductRepository::*)(std::function<void(std::vector<Product>)>,
                                                          std::function<void(std::exception_ptr)>) const;

void feed(state::Ref& ref, state::StreamSink<std::vector<Product>> sink, ProductStream stream)
{
    auto repository = ref.watch(productRepositoryProvider);
    // The callbacks can run after this function has returned, so each captures its own copy of the
    // sink.
    auto watch = ((*repository).*stream)([sink](std::vector<Product> rows) { sink.add(std::move(rows)); },
                                         [sink](std::exception_ptr error) { sink.addError(error); });
    // Ties the watch to this build: on disposal the captured handle cancels it, so it doesn't go
    // on feeding a sink that is no longer in use.
    ref.onDispose([watch]() mutable { watch.cancel(); });
}

}  // namespace

std::shared_ptr<OrderRepository> buildOrderRepository(state::Ref& ref)
{
    return overDatabase<OrderRepository>(ref);
}

std::shared_ptr<ProductRepository> buildProductRepository(state::Ref& ref)
{
    return overDatabase<ProductRepository>(ref);
}

std::shared_ptr<CustomerRepository> buildCustomerRepository(state::Ref& ref)
{
    return overDatabase<CustomerRepository>(ref);
}

std::shared_ptr<CashMovementRepository> buildCashMovementRepository(state::Ref& ref)
{
    return overDatabase<CashMovementRepository>(ref);
}

void watchProductList(state::Ref& ref, state::StreamSink<std::vector<Product>> sink)
{
    feed(ref, std::move(sink), &ProductRepository::watchAll);
}

void watchProductConflicts(state::Ref& ref, state::StreamSink<std::vector<Product>> sink)
{
    feed(ref, std::move(sink), &ProductRepository::watchConflicts);
}

}  // namespace tillora
