/*
 * Loads supplier pages, details and purchases through the shared API client, one provider for each
 * distinct query. The query types supply the equality, order and key text that tell one family
 * member from another. Each provider starts a coroutine that turns its query into a path and
 * request keys. After a change, the invalidate functions mark the loaded pages stale.
 */
#include "data/suppliers/supplier_holders.h"

#include <tuple>

#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "http/url_path.h"

namespace tillora::suppliers {

// Inside the initialisers `search` is the parameter, so the member gets the trimmed text. " acme "
// and "acme" thus make the same query and share one loaded page.
SupplierListQuery::SupplierListQuery(qint64 page, const QString& search) : page(page), search(search.trimmed()) {}

bool SupplierListQuery::operator<(const SupplierListQuery& other) const
{
    // Compares the same fields as ==, so two queries rank as equivalent exactly when they are
    // equal. A field added to the struct must be added here too, or different queries would be
    // taken for one.
    return std::tie(page, search) < std::tie(other.page, other.search);
}

std::string familyKeyText(const SupplierListQuery& query)
{
    // Page 2 with the search "acme" gives "2, acme"; without a search it gives just "2".
    std::string text = std::to_string(query.page);
    if (!query.search.isEmpty())
        text += ", " + query.search.toStdString();
    return text;
}

bool SupplierTransactionsQuery::operator<(const SupplierTransactionsQuery& other) const
{
    // An unset status sorts before any set one, so the unfiltered list stays distinct from each
    // filtered one.
    return std::tie(supplierId, paymentStatus, page) < std::tie(other.supplierId, other.paymentStatus, other.page);
}

std::string familyKeyText(const SupplierTransactionsQuery& query)
{
    // Supplier 7, page 1 and no status give "7, 1, all".
    return std::to_string(query.supplierId) + ", " + std::to_string(query.page) + ", "
           + (query.paymentStatus ? query.paymentStatus->toStdString() : std::string("all"));
}

namespace detail {

namespace {

constexpr state::ProviderOptions dropped(const char* name)
{
    return {.name = name, .autoDispose = true};
}

QCoro::Task<Page<Json>> loadSuppliersPage(state::Ref ref, SupplierListQuery query)
{
    // Watched before the first wait, so a replaced client makes the page load again. The shared
    // pointer keeps this client alive until its reply is in.
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    Json keys = Json::object();
    keys["page"] = query.page;
    keys["per_page"] = kSupplierPageSize;
    if (!query.search.isEmpty())
        keys["filters[search]"] = toUtf8(query.search);
    co_return co_await client->list(QStringLiteral("suppliers"), std::move(keys));
}

QCoro::Task<Json> loadSupplierDetail(state::Ref ref, qint64 id)
{
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    const QString path = UrlPath(QStringLiteral("suppliers")).segment(id).text();
    Json reply = co_await client->get(path);
    co_return reply.is_object() ? std::move(reply) : Json::object();
}

QCoro::Task<Page<Json>> loadSupplierTransactions(state::Ref ref, SupplierTransactionsQuery query)
{
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    const QString path = UrlPath(QStringLiteral("suppliers"))
                             .segment(query.supplierId)
                             .fixed(QStringLiteral("transactions"))
                             .text();
    Json keys = Json::object();
    keys["page"] = query.page;
    keys["per_page"] = kSupplierPageSize;
    if (query.paymentStatus)
        keys["filters[payment_status]"] = toUtf8(*query.paymentStatus);
    co_return co_await client->list(path, std::move(keys));
}

}  // namespace

state::FutureProvider<Page<Json>> suppliersPageFor(const SupplierListQuery& query)
{
    return state::FutureProvider<Page<Json>>(&loadSuppliersPage, query, dropped("suppliersPageProvider"));
}

state::FutureProvider<Json> supplierDetailFor(const qint64& id)
{
    return state::FutureProvider<Json>(&loadSupplierDetail, id, dropped("supplierDetailProvider"));
}

state::FutureProvider<Page<Json>> supplierTransactionsFor(const SupplierTransactionsQuery& query)
{
    return state::FutureProvider<Page<Json>>(&loadSupplierTransactions, query,
                                             dropped("supplierTransactionsProvider"));
}

}  // namespace detail

void invalidateSupplierPages(state::Container& container)
{
    // Pages of every search are included, since one added or renamed supplier can shift rows
    // across them.
    suppliersPageProvider.visit(
        [&container](const SupplierListQuery&, const auto& member) { container.invalidate(member); });
}

void invalidateSupplierTransactions(state::Container& container)
{
    // Covers all suppliers and statuses: a payment can move a purchase from the "unpaid" list to
    // the "paid" one, so reloading a single list would leave the other stale.
    supplierTransactionsProvider.visit(
        [&container](const SupplierTransactionsQuery&, const auto& member) { container.invalidate(member); });
}

}  // namespace tillora::suppliers
