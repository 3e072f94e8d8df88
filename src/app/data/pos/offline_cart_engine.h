#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "json/json.h"

namespace tillora {

// One line of a cart the till computes itself.
struct OfflineLine {
    // A new UUID v4, the line's "id" in the cart.
    QString id;
    qint64 productId = 0;
    std::optional<QString> productUuid;
    // The menu's name as text; a JSON object of translations stays its JSON
    // text and is read in the cart's language when the cart is built.
    QString name;
    // Unit price before options.
    double basePrice = 0;
    qint64 qty = 1;
    // Per unit.
    double optionsTotal = 0;
    // Option id → {"name", "values": [{"label"}]}, for display.
    Json optionLines = Json::object();
    // The chosen option id → value id, as given.
    Json options = Json::object();
    // Never empty.
    std::optional<QString> note;
    bool isTakeaway = false;
    // Replaces basePrice.
    std::optional<double> priceOverride;
};

// What an engine starts from: the cloud's configuration or the register
// caches supply every value (the engine reads no holder and no file).
struct OfflineCartInputs {
    // Product server id → the local product's price and uuid.
    QHash<qint64, double> basePrices;
    QHash<qint64, QString> productUuids;
    // The menu's "products" list.
    Json menuProducts = Json::array();
    // The configuration's "taxes", as given.
    Json taxes = Json::array();
    QString orderType;
    QString currency;
    qint64 precision = 2;
    // Language code → example texts; null when there are none.
    Json moneyExamples;
    QString languageCode;
    // Not used by the engine; the offline submit rounds its total to it.
    std::optional<qint64> settlementPrecision;
};

// A whole cart computed without the cloud, in the cloud cart's shape: line
// and order taxes, options, a discount and a delivery fee. Offline it is the
// register's cart; online it holds the lines not yet sent.
//
// Amounts stay unrounded doubles; only the money texts are rounded. Values
// of the wrong kind in the menu, taxes, discount or zone count as absent, so
// every state builds a cart.
class OfflineCartEngine {
public:
    explicit OfflineCartEngine(OfflineCartInputs inputs);

    // Appends a new line (lines are never merged) and gives its id; a
    // quantity below 1 adds nothing. `options` maps option id → value id.
    std::optional<QString> addItem(qint64 productId, const Json& options = Json::object(), qint64 qty = 1);
    // Above 0 replaces the quantity; 0 or less removes the line.
    void setQty(const QString& lineId, qint64 qty);
    void remove(const QString& lineId);
    void setPriceOverride(const QString& lineId, std::optional<double> price);
    // An absent or empty note clears it.
    void setNote(const QString& lineId, const std::optional<QString>& note);
    void setTakeaway(const QString& lineId, bool takeaway);
    // Lines, discount, delivery zone and customer; the order type stays.
    void clear();
    bool isEmpty() const { return lines_.empty(); }

    // The cart of the present state; changes nothing.
    Json build() const;
    // The chosen zone's "fee": a number, or an object's "amount"; anything
    // else, and no zone, is 0.
    double deliveryFee() const;

    const QString& currency() const { return currency_; }
    qint64 precision() const { return precision_; }
    const Json& taxes() const { return taxes_; }
    const Json& moneyExamples() const { return moneyExamples_; }
    std::optional<qint64> settlementPrecision() const { return settlementPrecision_; }

    const QString& orderType() const { return orderType_; }
    void setOrderType(QString orderType) { orderType_ = std::move(orderType); }
    const QString& languageCode() const { return languageCode_; }
    void setLanguageCode(QString languageCode) { languageCode_ = std::move(languageCode); }

    const std::vector<OfflineLine>& lines() const { return lines_; }
    // A held cart's lines coming back.
    void setLines(std::vector<OfflineLine> lines) { lines_ = std::move(lines); }

    // The configuration's discount, zone and customer objects; null clears.
    const Json& discount() const { return discount_; }
    void setDiscount(Json discount) { discount_ = std::move(discount); }
    const Json& deliveryZone() const { return deliveryZone_; }
    void setDeliveryZone(Json zone) { deliveryZone_ = std::move(zone); }
    const Json& customer() const { return customer_; }
    void setCustomer(Json customer) { customer_ = std::move(customer); }

    // The menu product of a server id, or nullptr.
    const Json* menuProduct(qint64 productId) const;

private:
    // The menu's price, else the local product's, else 0.
    double basePriceOf(qint64 productId) const;
    double discountOn(double amount) const;
    Json money(double amount) const;
    template <typename Change>
    void changeLines(const QString& lineId, Change change);

    QString currency_;
    qint64 precision_;
    QHash<qint64, double> basePrices_;
    QHash<qint64, QString> productUuids_;
    QHash<qint64, Json> menuProducts_;
    Json taxes_;
    QString orderType_;
    Json moneyExamples_;
    QString languageCode_;
    std::optional<qint64> settlementPrecision_;
    std::vector<OfflineLine> lines_;
    Json discount_;
    Json deliveryZone_;
    Json customer_;
};

}  // namespace tillora
