#include "data/sync/sync_service.h"

#include <cmath>

#include "async/clock.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/expected_failure.h"
#include "data/remote/api_client.h"
#include "data/remote/page.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/api_client_provider.h"
#include "time/iso_date_time.h"

namespace tillora {

namespace {

const QString productsCursor = QStringLiteral("products");

// A reply value that must be a number when present; null counts as absent.
std::optional<qint64> wholeNumber(const Json& reply, const char* key)
{
    auto found = reply.find(key);
    if (found == reply.end() || found->is_null())
        return std::nullopt;
    if (!found->is_number())
        throw ReplyShapeError(std::string("the cloud's \"") + key + "\" is not a number: " + found->dump());
    if (found->is_number_float())
        return static_cast<qint64>(std::trunc(found->get<double>()));
    return found->get<qint64>();
}

std::optional<QString> text(const Json& reply, const char* key)
{
    auto found = reply.find(key);
    if (found == reply.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw ReplyShapeError(std::string("the cloud's \"") + key + "\" is not text: " + found->dump());
    return fromUtf8(found->get<std::string>());
}

// A cursor or "updated_at" text read as a date and time (local when it
// names no zone); nothing when it does not read.
std::optional<QDateTime> readDateTime(const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return parseIsoDateTime(*value);
}

std::optional<QString> updatedAtText(const Json& item)
{
    auto found = item.find("updated_at");
    if (found == item.end() || found->is_null())
        return std::nullopt;
    return jsonText(*found);
}

// Customers and cash movements: each row in turn, marked with the id the
// cloud answered. The first failure ends the step; rows already marked stay.
template <class Repository, class Push>
QCoro::Task<qint64> pushRows(std::shared_ptr<Repository> repository, Push push)
{
    qint64 count = 0;
    const auto rows = co_await repository->getPendingPush();
    for (const auto& row : rows) {
        const Json reply = co_await push(Repository::buildPushPayload(row));
        co_await repository->markPushed(row.uuid, wholeNumber(reply, "id"));
        ++count;
    }
    co_return count;
}

}  // namespace

SyncService::SyncService(std::shared_ptr<ApiClient> api, std::shared_ptr<ProductRepository> products,
                         std::shared_ptr<OrderRepository> orders, std::shared_ptr<CustomerRepository> customers,
                         std::shared_ptr<CashMovementRepository> cashMovements,
                         std::shared_ptr<AppDatabase> database)
    : api_(std::move(api)),
      products_(std::move(products)),
      orders_(std::move(orders)),
      customers_(std::move(customers)),
      cashMovements_(std::move(cashMovements)),
      database_(std::move(database))
{
}

QCoro::Task<SyncReport> SyncService::sync()
{
    try {
        co_await pushPendingCustomers();
    } catch (...) {
        // The customers after the failing one wait for the next pass; the
        // sales must not wait for them. A fault of the program is logged.
        recordUnexpected(std::current_exception(), QStringLiteral("sync:customers"));
    }
    const PushResult push = co_await pushPendingOrders();
    try {
        co_await pushPendingCashMovements();
    } catch (...) {
        // As for customers.
        recordUnexpected(std::current_exception(), QStringLiteral("sync:cash-movements"));
    }
    const PullResult pull = co_await pullProducts();
    co_return SyncReport{push, pull};
}

QCoro::Task<qint64> SyncService::pushPendingCustomers()
{
    auto api = api_;
    return pushRows(customers_, [api](Json body) { return api->pushCustomer(std::move(body)); });
}

QCoro::Task<qint64> SyncService::pushPendingCashMovements()
{
    auto api = api_;
    return pushRows(cashMovements_, [api](Json body) { return api->pushCashMovement(std::move(body)); });
}

QCoro::Task<PushResult> SyncService::pushPendingOrders()
{
    PushResult result;
    const auto orders = co_await orders_->getPendingPush();
    for (const auto& order : orders) {
        const Json body = co_await orders_->buildPushPayload(order);
        Json reply;
        try {
            reply = co_await api_->pushOrder(body, /*registerSale=*/order.registerCheckout.has_value());
        } catch (const ApiException& error) {
            if (error.kind() == ApiErrorKind::network || error.kind() == ApiErrorKind::unauthorized)
                throw;
            // Refused (or a server error): it stays pending and is tried
            // again in every later pass; the next sale goes on.
            continue;
        }
        auto serverId = wholeNumber(reply, "id");
        if (!serverId)
            serverId = wholeNumber(reply, "order_id");
        co_await orders_->markPushed(order.uuid, text(reply, "reference_no"), serverId);
        if (reply.value("created", Json()) == Json(true))
            ++result.pushed;
        else
            ++result.skipped;
    }
    co_return result;
}

QCoro::Task<PullResult> SyncService::pullProducts()
{
    const std::optional<QString> cursor = co_await database_->cursorFor(productsCursor);
    std::optional<QDateTime> newest = readDateTime(cursor);
    std::optional<QString> newestText = cursor;
    qint64 count = 0;
    qint64 pageNumber = 1;
    std::optional<qint64> previousPage;
    for (;;) {
        // The stored cursor, unchanged, goes with every page of the pass.
        Page<Json> page = co_await api_->pull(pageNumber, cursor);
        // A cloud that never moves past a page would keep the pull going for
        // ever: stop, and leave the cursor as it was. The cloud's fault, not
        // the program's: not one for the diagnostics log.
        if (previousPage && page.currentPage <= *previousPage)
            throw ReplyShapeError(QStringLiteral("Product sync stopped: the cloud sent page %1 after page %2")
                                         .arg(page.currentPage)
                                         .arg(*previousPage)
                                         .toStdString());
        previousPage = page.currentPage;
        for (const auto& item : page.items) {
            const auto updatedText = updatedAtText(item);
            if (auto updated = readDateTime(updatedText); updated && (!newest || *newest < *updated)) {
                newest = updated;
                newestText = updatedText;
            }
        }
        // A page is one transaction: a crash loses at most this page, and as
        // the cursor moves only at the end of the pull, the next pull brings
        // it again.
        count += static_cast<qint64>(page.items.size());
        co_await products_->upsertPageFromServer(std::move(page.items));
        ++pageNumber;
        if (!(page.currentPage < page.lastPage))
            break;
    }
    co_await database_->setCursor(productsCursor, newestText, Clock::current().now());
    co_return PullResult{count};
}

namespace detail {

std::shared_ptr<SyncService> buildSyncService(state::Ref& ref)
{
    return std::make_shared<SyncService>(ref.watch(apiClientProvider), ref.watch(productRepositoryProvider),
                                         ref.watch(orderRepositoryProvider), ref.watch(customerRepositoryProvider),
                                         ref.watch(cashMovementRepositoryProvider), ref.watch(appDatabaseProvider));
}

}  // namespace detail

}  // namespace tillora
