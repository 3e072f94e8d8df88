#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/l10n/app_localizations.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

namespace detail {
QCoro::Task<std::vector<Json>> loadCategoryTree(state::Ref ref);
}

// Every menu category as the cloud lists it, names in all their languages,
// in the cloud's order. Kept for the app's life; it loads again only when
// invalidated (Retry, the category form closing, a delete) or when the REST
// client is replaced (another restaurant or language). When the reply says
// there are further pages, each is asked for too before the list is given,
// and a failure of any page fails the whole list: parents and counts are
// never worked out from part of the menu.
inline const state::FutureProvider<std::vector<Json>> _categoryTree(&detail::loadCategoryTree,
                                                                    {.name = "categoryTree"});

// One card of the categories grid.
struct Category {
    Json row;                            // the category object as loaded
    QString displayName;                 // the name in the current language
    std::optional<QString> englishName;  // the second line, when it says something more
    std::optional<QString> parentName;   // when the parent is among the loaded ones
    int childCount = 0;                  // loaded categories naming this one as parent
    QString searchText;                  // lower-case: what the search looks in
};

// The parent's id as text ("parent", else "parent_id"); none for "", "#",
// "null" and "0".
std::optional<QString> _parentId(const Json& category);
// The name's translations object (language → name), given as an object or
// as its JSON text; none when the name is anything else or has no entry.
std::optional<Json> _translations(const Json& category);
// The name in `l10n`'s language, else English, else the first one; a name
// without translations as its text, "" when there is none.
QString _displayName(const AppLocalizations& l10n, const Json& category);
// The English name, trimmed, when it is not empty and not the display name.
std::optional<QString> _englishName(const AppLocalizations& l10n, const Json& category);

// The cards for `categories`, in their order, with parent names and
// subcategory counts from among them. Nothing is sorted or nested.
std::vector<Category> _cards(const AppLocalizations& l10n, const std::vector<Json>& categories);

// The cards a search leaves: `query` trimmed and lower-cased must be part of
// a card's search text; a blank query keeps all.
std::vector<const Category*> _apply(const std::vector<Category>& cards, const QString& query);

}  // namespace tillora
