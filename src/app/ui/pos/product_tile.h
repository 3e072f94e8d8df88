#pragma once

#include <memory>

#include <QPointer>

#include "json/json.h"
#include "state/state.h"
#include "ui/widgets/tap_target.h"

class QLabel;

namespace tillora {

class AppLocalizations;
class CachedPhoto;
class ClampedText;

// One product of the register's grid: its picture (when the grid shows
// pictures), name, price, an options mark and the in-cart badge. The border
// and badge follow the product's own quantity in the cart and nothing else.
// A tap anywhere on the card emits `tapped`.
class ProductTile : public TapTarget {
    Q_OBJECT
public:
    ProductTile(state::Container& container, Json product, const QString& priceText, bool showPicture,
                const AppLocalizations& l10n, QWidget* parent = nullptr);

    const Json& product() const { return product_; }
    qint64 quantity() const { return quantity_; }
    // How many times the quantity changed since the tile was built.
    int quantityChanges() const { return quantityChanges_; }
    QString nameText() const;
    QString priceText() const;
    bool showsOptionsMark() const;
    bool showsBadge() const;
    // The product's photo; null when the tile shows no picture or the
    // product has none (the placeholder stands there).
    CachedPhoto* photo() const { return photo_; }
    bool showsPicture() const { return picture_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showQuantity(qint64 quantity);

    Json product_;
    qint64 quantity_ = 0;
    int quantityChanges_ = 0;
    QWidget* picture_ = nullptr;
    CachedPhoto* photo_ = nullptr;
    ClampedText* name_;
    QWidget* price_;
    QLabel* optionsMark_ = nullptr;
    QLabel* badge_;
    std::shared_ptr<const state::Provider<qint64>> quantityHolder_;
    state::Subscription quantitySubscription_;
};

}  // namespace tillora
