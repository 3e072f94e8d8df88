/*
 * Loads the menu's categories page by page and turns the raw JSON into cards that a grid can show
 * and search. The loader returns one flat list; _cards then reads each category's names and parent
 * through the small helpers and links categories to each other by id text. _apply narrows the
 * finished cards without copying them, so its result depends on the card vector it was given.
 */
#include "data/admin/category_tree.h"

#include <map>

#include <QStringList>

#include "data/admin/value_text.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"

namespace tillora {

namespace detail {

QCoro::Task<std::vector<Json>> loadCategoryTree(state::Ref ref)
{
    // Watched before the first await, so a replaced client makes the list load again. The shared
    // pointer keeps this client alive until the last page is in.
    const std::shared_ptr<ApiClient> client = ref.watch(apiClientProvider);
    Json first = Json::object();
    first["return_all_translations"] = "true";
    Page<Json> page = co_await client->list(QStringLiteral("categories"), std::move(first));
    std::vector<Json> all = std::move(page.items);
    // Later pages one after another; any failure escapes and fails the list.
    for (qint64 next = 2; next <= page.lastPage; ++next) {
        Json query = Json::object();
        query["return_all_translations"] = "true";
        query["page"] = next;
        Page<Json> more = co_await client->list(QStringLiteral("categories"), std::move(query));
        if (more.items.empty())
            break;
        for (Json& item : more.items)
            all.push_back(std::move(item));
    }
    co_return all;
}

}  // namespace detail

namespace {

bool hasEntries(const Json& value)
{
    return value.is_object() && !value.empty();
}

QString idOf(const Json& category)
{
    return valueText(jsonMember(category, "id"));
}

}  // namespace

std::optional<QString> _parentId(const Json& category)
{
    const Json& parent = jsonMember(category, "parent");
    // A "parent" that is not null decides alone: if it holds "#", the category is top level even
    // when "parent_id" names something.
    const QString text = valueText(parent.is_null() ? jsonMember(category, "parent_id") : parent);
    if (text.isEmpty() || text == u"#" || text == u"null" || text == u"0")
        return std::nullopt;
    return text;
}

std::optional<Json> _translations(const Json& category)
{
    const Json& name = jsonMember(category, "name");
    if (hasEntries(name))
        return name;
    if (name.is_string()) {
        // Parsing without exceptions gives a discarded value for text that is not JSON, which
        // hasEntries refuses, so a plain name such as Drinks ends up as no translations.
        const Json decoded = Json::parse(name.get<std::string>(), nullptr, false);
        if (hasEntries(decoded))
            return decoded;
    }
    return std::nullopt;
}

QString _displayName(const AppLocalizations& l10n, const Json& category)
{
    if (const std::optional<Json> names = _translations(category)) {
        // Only a missing or null entry moves on to the next language; an empty string counts as
        // found.
        for (const std::string& code : {toUtf8(l10n.lang()), std::string("en")}) {
            const auto found = names->find(code);
            if (found != names->end() && !found->is_null())
                return valueText(*found);
        }
        // begin() is valid here because _translations never returns an empty object.
        return valueText(names->begin().value());
    }
    const Json& name = jsonMember(category, "name");
    return name.is_null() ? QString() : valueText(name);
}

std::optional<QString> _englishName(const AppLocalizations& l10n, const Json& category)
{
    const std::optional<Json> names = _translations(category);
    if (!names)
        return std::nullopt;
    const auto english = names->find("en");
    if (english == names->end() || english->is_null())
        return std::nullopt;
    const QString text = valueText(*english).trimmed();
    if (text.isEmpty() || text == _displayName(l10n, category))
        return std::nullopt;
    return text;
}

// Works in two passes, so a child listed before its parent still finds the parent's name. If 8 and
// 9 name 7 as parent, card 7 counts 2; only direct children count.
std::vector<Category> _cards(const AppLocalizations& l10n, const std::vector<Json>& categories)
{
    std::map<QString, QString> names;
    std::map<QString, int> children;
    for (const Json& category : categories) {
        // emplace keeps the first name when an id occurs twice.
        names.emplace(idOf(category), _displayName(l10n, category));
        if (const std::optional<QString> parent = _parentId(category))
            ++children[*parent];
    }
    std::vector<Category> cards;
    cards.reserve(categories.size());
    for (const Json& category : categories) {
        Category card{.row = category,
                      .displayName = _displayName(l10n, category),
                      .englishName = _englishName(l10n, category)};
        if (const std::optional<QString> parent = _parentId(category)) {
            if (const auto found = names.find(*parent); found != names.end())
                card.parentName = found->second;
        }
        if (const auto found = children.find(idOf(category)); found != children.end())
            card.childCount = found->second;
        // The display name goes in first because a category without translations has no other text
        // to search. With translations, a name in any language finds the card, whatever language
        // is shown.
        QStringList words{card.displayName, card.englishName.value_or(QString())};
        if (const std::optional<Json> translations = _translations(category)) {
            for (const auto& [code, text] : translations->items())
                words.push_back(valueText(text));
        }
        card.searchText = words.join(u' ').toLower();
        cards.push_back(std::move(card));
    }
    return cards;
}

// The result points into `cards`, so that vector must outlive it and must not grow or be reordered
// meanwhile. Order is kept, and matching is by substring: "te" finds "Iced Tea".
std::vector<const Category*> _apply(const std::vector<Category>& cards, const QString& query)
{
    const QString needle = query.trimmed().toLower();
    std::vector<const Category*> kept;
    kept.reserve(cards.size());
    for (const Category& card : cards) {
        if (needle.isEmpty() || card.searchText.contains(needle))
            kept.push_back(&card);
    }
    return kept;
}

}  // namespace tillora
