#pragma once

#include <vector>

#include <QString>

#include "state/state.h"

namespace tillora {

struct Product;

// One product in the simple offline cart, as the local product table has it.
struct OfflineCartLine {
    // The local product's uuid; it identifies the line.
    QString productUuid;
    // As stored: plain text or JSON text of translations.
    QString name;
    double price = 0.0;
    // 1 or more.
    qint64 qty = 1;

    bool operator==(const OfflineCartLine&) const = default;
};

// The cart of the register's simple offline page: products looked up on the
// till while it has no register to sell from, kept only to show a total. It
// is not the register controller's cart and nothing is sold from it.
class OfflineCart : public state::Notifier<std::vector<OfflineCartLine>> {
public:
    std::vector<OfflineCartLine> build(state::Ref&) override { return {}; }

    // One more of the product: its line goes up by one, or a line is added.
    void addProduct(const Product& product);
    // 0 or less removes the line.
    void setQty(const QString& productUuid, qint64 qty);
    void remove(const QString& productUuid);
    void clear();
};

// Σ price × quantity.
double offlineCartTotal(const std::vector<OfflineCartLine>& lines);

// One for the whole app: its lines outlive the register page.
inline const state::NotifierProvider<OfflineCart> offlineCartProvider({}, {.name = "offlineCartProvider"});

}  // namespace tillora
