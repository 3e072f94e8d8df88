/*
 * Keeps the simple cart by copying the current lines, changing the copy and passing it to
 * setState, so the held list is not edited in place. A product has one line, found by its uuid.
 */
#include "data/pos/offline_cart.h"

#include <algorithm>

#include "data/local/products_table.h"

namespace tillora {

void OfflineCart::addProduct(const Product& product)
{
    std::vector<OfflineCartLine> next = state();
    const auto found = std::find_if(next.begin(), next.end(),
                                    [&](const OfflineCartLine& line) { return line.productUuid == product.uuid; });
    // An existing line keeps the name and price it was first added with; just its quantity rises.
    if (found != next.end())
        ++found->qty;
    else
        next.push_back({product.uuid, product.name, product.price, 1});
    setState(std::move(next));
}

void OfflineCart::setQty(const QString& productUuid, qint64 qty)
{
    // Handing 0 and below to remove keeps stored quantities at 1 or more.
    if (qty <= 0) {
        remove(productUuid);
        return;
    }
    std::vector<OfflineCartLine> next = state();
    for (OfflineCartLine& line : next) {
        if (line.productUuid == productUuid)
            line.qty = qty;
    }
    setState(std::move(next));
}

void OfflineCart::remove(const QString& productUuid)
{
    std::vector<OfflineCartLine> next = state();
    std::erase_if(next, [&](const OfflineCartLine& line) { return line.productUuid == productUuid; });
    setState(std::move(next));
}

void OfflineCart::clear()
{
    setState({});
}

double offlineCartTotal(const std::vector<OfflineCartLine>& lines)
{
    // Two at 3.50 and one at 1.25 make 8.25; no lines make 0.
    double total = 0.0;
    for (const OfflineCartLine& line : lines)
        total += line.price * double(line.qty);
    return total;
}

}  // namespace tillora
