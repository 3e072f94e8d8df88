/*
 * Loads pages of back-office collections, one provider for each endpoint, page and search. The
 * family calls resourcePageFor with a key, and the provider it returns runs loadResourcePage,
 * which asks the REST client for the list. Watching the client's provider ties a loaded page to
 * that client, and invalidateResourcePages drops all pages after a change.
 */
#include "data/admin/resource_page.h"

#include <tuple>

#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"

namespace tillora {

ResourcePageKey::ResourcePageKey(QString endpoint, qint64 page, const QString& search)
    : endpoint(std::move(endpoint)), page(page), search(search.trimmed())
{
}

bool ResourcePageKey::operator==(const ResourcePageKey& other) const
{
    return endpoint == other.endpoint && page == other.page && search == other.search;
}

// Compares the same three members as operator==, so keys that are equal are also equivalent in an
// ordered container.
bool ResourcePageKey::operator<(const ResourcePageKey& other) const
{
    return std::tie(endpoint, page, search) < std::tie(other.endpoint, other.page, other.search);
}

std::string familyKeyText(const ResourcePageKey& key)
{
    std::string text = key.endpoint.toStdString() + ", " + std::to_string(key.page);
    if (!key.search.isEmpty())
        text += ", " + key.search.toStdString();
    return text;
}

namespace detail {

namespace {

// The key is taken by value because the coroutine's frame must own it across the wait.
QCoro::Task<Page<Json>> loadResourcePage(state::Ref ref, ResourcePageKey key)
{
    // The local shared pointer keeps this client alive until the reply, even if the provider
    // builds another meanwhile.
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    Json query = Json::object();
    query["page"] = key.page;
    query["per_page"] = kResourcePageSize;
    if (!key.search.isEmpty())
        query["search"] = toUtf8(key.search);
    co_return co_await client->list(key.endpoint, std::move(query));
}

}  // namespace

state::FutureProvider<Page<Json>> resourcePageFor(const ResourcePageKey& key)
{
    return state::FutureProvider<Page<Json>>(&loadResourcePage, key, {.name = "resourcePageProvider"});
}

}  // namespace detail

void invalidateResourcePages(state::Container& container)
{
    resourcePageProvider.visit(
        [&container](const ResourcePageKey&, const auto& member) { container.invalidate(member); });
}

}  // namespace tillora
