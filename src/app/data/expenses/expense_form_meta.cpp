/*
 * Fetches the expense form's meta and turns its lists into choices. _options does the reading for
 * both sources and statuses, and each caller supplies built-in choices when it returns nothing.
 * Those built-in ones carry ownText, so their English labels are translated when shown.
 */
#include "data/expenses/expense_form_meta.h"

#include "data/admin/value_text.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"

namespace tillora::expenses {

std::optional<std::vector<Choice>> _options(const Json& list)
{
    if (!list.is_array() || list.empty())
        return std::nullopt;
    std::vector<Choice> choices;
    for (const Json& item : list) {
        if (!item.is_object())
            continue;
        const Json& id = jsonMember(item, "id");
        const Json& name = jsonMember(item, "name");
        choices.push_back({.label = valueText(name.is_null() ? id : name), .value = valueText(id)});
    }
    return choices;
}

std::vector<Choice> _sourceOptions(const Json& list)
{
    // A list such as [5] gets past _options but yields no choices, so the result is also checked
    // for being empty.
    if (std::optional<std::vector<Choice>> choices = _options(list); choices && !choices->empty())
        return *choices;
    return {{QStringLiteral("Cashier drawer"), QStringLiteral("cashier_drawer"), true},
            {QStringLiteral("Administration"), QStringLiteral("administration"), true}};
}

std::vector<Choice> _statusOptions(const Json& list)
{
    if (std::optional<std::vector<Choice>> choices = _options(list))
        return *choices;
    return {{QStringLiteral("Unpaid"), QStringLiteral("unpaid"), true},
            {QStringLiteral("Partially paid"), QStringLiteral("partially_paid"), true},
            {QStringLiteral("Paid"), QStringLiteral("paid"), true}};
}

QCoro::Task<Json> loadExpenseFormMeta(state::Ref ref)
{
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    Json meta = co_await client->get(QStringLiteral("accounting/expenses/form/meta"));
    // Readers of the meta can count on an object, even after a null or a list.
    co_return meta.is_object() ? meta : Json::object();
}

}  // namespace tillora::expenses
