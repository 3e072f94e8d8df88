#pragma once

#include <string>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/remote/page.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

// Rows a page of a back-office collection holds.
inline constexpr int kResourcePageSize = 30;

// Which page of which collection: one key, one loaded page. The search is
// kept trimmed, "" for none, so " pasta " and "pasta" are the same page.
struct ResourcePageKey {
    ResourcePageKey(QString endpoint, qint64 page = 1, const QString& search = {});

    QString endpoint;  // a collection path ("stock-movements")
    qint64 page;       // from 1
    QString search;

    bool operator==(const ResourcePageKey& other) const;
    bool operator<(const ResourcePageKey& other) const;
};

// "menus, 2, pasta": how a key reads in its holder's name.
std::string familyKeyText(const ResourcePageKey& key);

namespace detail {
state::FutureProvider<Page<Json>> resourcePageFor(const ResourcePageKey& key);
}

// The app-long cache of loaded pages of any collection. A member loads with
// GET endpoint and "page", "per_page" 30 and "search" (when not empty), in
// that order, and loads again when the REST client is rebuilt. Members are
// kept when no screen shows them, so a page seen before shows at once until
// it is invalidated: one member with Container::invalidate, all of them with
// invalidateResourcePages.
inline const state::Family<ResourcePageKey, state::FutureProvider<Page<Json>>> resourcePageProvider(
    detail::resourcePageFor);

// Invalidates every page in the container: the watched ones load again at
// once, the others when next shown. After each save or delete of a record.
void invalidateResourcePages(state::Container& container);

}  // namespace tillora
