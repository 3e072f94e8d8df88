/*
 * Loads pages of the expenses list, one provider per key. The key's equality and order tell the
 * pages apart, and its fields become the query of the request. After a change to the expenses,
 * invalidateExpensePages goes through the members the family holds and invalidates each one.
 */
#include "data/expenses/expense_page.h"

#include <tuple>

#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"

namespace tillora::expenses {

// Trimming here lets " pasta " and "pasta" share one key, and turns a search of blanks into no
// search.
ExpensesPageKey::ExpensesPageKey(qint64 page, const QString& search, std::optional<QString> status)
    : page(page), search(search.trimmed()), status(std::move(status))
{
}

bool ExpensesPageKey::operator==(const ExpensesPageKey& other) const
{
    return page == other.page && search == other.search && status == other.status;
}

bool ExpensesPageKey::operator<(const ExpensesPageKey& other) const
{
    // Compares the same three fields as operator==, so two keys are equivalent in order exactly
    // when they are equal; a missing status sorts before a set one.
    return std::tie(page, search, status) < std::tie(other.page, other.search, other.status);
}

std::string familyKeyText(const ExpensesPageKey& key)
{
    // Absent parts leave no gap: page 2 with only the unpaid filter reads "2, unpaid".
    std::string text = std::to_string(key.page);
    if (!key.search.isEmpty())
        text += ", " + key.search.toStdString();
    if (key.status)
        text += ", " + key.status->toStdString();
    return text;
}

namespace detail {

namespace {

QCoro::Task<Page<Json>> loadExpensesPage(state::Ref ref, ExpensesPageKey key)
{
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    Json query = Json::object();
    query["page"] = key.page;
    query["per_page"] = kExpensePageSize;
    if (!key.search.isEmpty())
        query["filters[search]"] = toUtf8(key.search);
    if (key.status)
        query["filters[payment_status]"] = toUtf8(*key.status);
    co_return co_await client->list(QStringLiteral("accounting/expenses"), std::move(query));
}

}  // namespace

state::FutureProvider<Page<Json>> expensesPageFor(const ExpensesPageKey& key)
{
    return state::FutureProvider<Page<Json>>(&loadExpensesPage, key,
                                             {.name = "expensesPageProvider", .autoDispose = true});
}

}  // namespace detail

void invalidateExpensePages(state::Container& container)
{
    expensesPageProvider.visit(
        [&container](const ExpensesPageKey&, const auto& member) { container.invalidate(member); });
}

}  // namespace tillora::expenses
