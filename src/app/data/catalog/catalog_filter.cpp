#include "data/catalog/catalog_filter.h"

namespace tillora {

bool CatalogFilter::isFiltered() const
{
    return !query.isEmpty() || status != StatusFilter::all || sync.has_value();
}

bool CatalogFilter::keeps(const Product& product) const
{
    if (status == StatusFilter::active && !product.isActive)
        return false;
    if (status == StatusFilter::inactive && product.isActive)
        return false;
    if (sync && product.syncStatus != *sync)
        return false;
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // A plain substring test after lower-casing both sides; no folding of marks.
    return product.name.toLower().contains(needle) || product.sku.value_or(QString()).toLower().contains(needle);
}

std::vector<int> applyCatalogFilter(const std::vector<Product>& products, const CatalogFilter& filter)
{
    std::vector<int> kept;
    kept.reserve(products.size());
    for (int i = 0; i < int(products.size()); ++i) {
        if (filter.keeps(products[size_t(i)]))
            kept.push_back(i);
    }
    return kept;
}

QString cloudProductId(const Product& product)
{
    return product.serverId ? QString::number(*product.serverId) : product.uuid;
}

}  // namespace tillora
