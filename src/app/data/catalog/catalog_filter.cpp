/*
 * Decides which products the catalog shows. The check of one product and the filter over a list
 * share passes(), so both follow the same rules. The search text is prepared beforehand by
 * needleOf(), which spares a list the repeated trimming and lower-casing. The list filter returns
 * indexes, which hold only while the products vector keeps its order.
 */
#include "data/catalog/catalog_filter.h"

namespace tillora {

bool CatalogFilter::isFiltered() const
{
    // A query of blanks counts here, although needleOf() trims it to nothing and the text test
    // then lets every product through.
    return !query.isEmpty() || status != StatusFilter::all || sync.has_value();
}

namespace {

// The needle must come from needleOf(): it is sought in lower-cased text, where a capital letter
// would never be found.
bool passes(const CatalogFilter& filter, const QString& needle, const Product& product)
{
    if (filter.status == StatusFilter::active && !product.isActive)
        return false;
    if (filter.status == StatusFilter::inactive && product.isActive)
        return false;
    if (filter.sync && product.syncStatus != *filter.sync)
        return false;
    if (needle.isEmpty())
        return true;
    // A plain substring test after lower-casing both sides; no folding of marks.
    return product.name.toLower().contains(needle) || (product.sku && product.sku->toLower().contains(needle));
}

QString needleOf(const CatalogFilter& filter)
{
    return filter.query.trimmed().toLower();
}

}  // namespace

bool CatalogFilter::keeps(const Product& product) const
{
    return passes(*this, needleOf(*this), product);
}

std::vector<int> applyCatalogFilter(const std::vector<Product>& products, const CatalogFilter& filter)
{
    const QString needle = needleOf(filter);
    std::vector<int> kept;
    kept.reserve(products.size());
    for (int i = 0; i < int(products.size()); ++i) {
        if (passes(filter, needle, products[size_t(i)]))
            kept.push_back(i);
    }
    return kept;
}

QString cloudProductId(const Product& product)
{
    return product.serverId ? QString::number(*product.serverId) : product.uuid;
}

}  // namespace tillora
