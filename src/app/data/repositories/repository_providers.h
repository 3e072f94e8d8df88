#pragma once

#include <memory>
#include <vector>

#include "data/local/app_database_provider.h"
#include "data/repositories/cash_movement_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/product_repository.h"
#include "state/state.h"

namespace tillora {

// The local stores, each over the current restaurant's database: when the
// database changes (another restaurant), they are rebuilt over the new one.
std::shared_ptr<OrderRepository> buildOrderRepository(state::Ref& ref);
std::shared_ptr<ProductRepository> buildProductRepository(state::Ref& ref);
std::shared_ptr<CustomerRepository> buildCustomerRepository(state::Ref& ref);
std::shared_ptr<CashMovementRepository> buildCashMovementRepository(state::Ref& ref);

inline const state::Provider<std::shared_ptr<OrderRepository>> orderRepositoryProvider(
    &buildOrderRepository, {.name = "orderRepository"});
inline const state::Provider<std::shared_ptr<ProductRepository>> productRepositoryProvider(
    &buildProductRepository, {.name = "productRepository"});
inline const state::Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider(
    &buildCustomerRepository, {.name = "customerRepository"});
inline const state::Provider<std::shared_ptr<CashMovementRepository>> cashMovementRepositoryProvider(
    &buildCashMovementRepository, {.name = "cashMovementRepository"});

// The live product list (deleted ones left out) and the products in conflict;
// each stream stops when nobody watches it.
void watchProductList(state::Ref& ref, state::StreamSink<std::vector<Product>> sink);
void watchProductConflicts(state::Ref& ref, state::StreamSink<std::vector<Product>> sink);

inline const state::StreamProvider<std::vector<Product>> productListProvider(
    &watchProductList, {.name = "productList", .autoDispose = true});
inline const state::StreamProvider<std::vector<Product>> productConflictsProvider(
    &watchProductConflicts, {.name = "productConflicts", .autoDispose = true});

}  // namespace tillora
