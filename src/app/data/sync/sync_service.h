#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "data/sync/sync_engine_state.h"
#include "state/state.h"

namespace tillora {

class ApiClient;
class AppDatabase;
class CashMovementRepository;
class CustomerRepository;
class OrderRepository;
class ProductRepository;

// One sync pass: pending customers, orders and cash movements up, products
// down. The repositories build the bodies and mark rows pushed; the pass
// only sends, reads the replies and keeps the product cursor. It keeps no
// state between passes.
class SyncService {
public:
    SyncService(std::shared_ptr<ApiClient> api, std::shared_ptr<ProductRepository> products,
                std::shared_ptr<OrderRepository> orders, std::shared_ptr<CustomerRepository> customers,
                std::shared_ptr<CashMovementRepository> cashMovements, std::shared_ptr<AppDatabase> database);
    virtual ~SyncService() = default;

    virtual QCoro::Task<SyncReport> sync();
    QCoro::Task<qint64> pushPendingCustomers();
    QCoro::Task<PushResult> pushPendingOrders();
    QCoro::Task<qint64> pushPendingCashMovements();
    virtual QCoro::Task<PullResult> pullProducts();

protected:
    // For fakes in tests: it has no repositories, so a fake overrides every
    // operation its test lets run.
    SyncService() = default;

private:
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<ProductRepository> products_;
    std::shared_ptr<OrderRepository> orders_;
    std::shared_ptr<CustomerRepository> customers_;
    std::shared_ptr<CashMovementRepository> cashMovements_;
    std::shared_ptr<AppDatabase> database_;
};

namespace detail {
std::shared_ptr<SyncService> buildSyncService(state::Ref& ref);
}

inline const state::Provider<std::shared_ptr<SyncService>> syncServiceProvider(detail::buildSyncService,
                                                                              {.name = "syncServiceProvider"});

}  // namespace tillora
