#pragma once

#include <QString>

#include "ui/widgets/tap_target.h"

namespace tillora {

class AppLocalizations;
class CachedPhoto;
class ElidedLabel;
class FittedText;
struct Product;

// A product of the till's own table on the simple offline page: its photo
// (a plain box with a menu icon when it has none or it cannot be shown), its
// name in the screen's language on one line and its local price. A tap
// anywhere on it emits `tapped`.
class OfflineProductCard : public TapTarget {
    Q_OBJECT
public:
    OfflineProductCard(const Product& product, const QString& priceText, const AppLocalizations& l10n,
                       QWidget* parent = nullptr);

    const QString& productUuid() const { return uuid_; }
    QString nameText() const;
    QString priceText() const;
    // Null when the product has no thumbnail address.
    CachedPhoto* photo() const { return photo_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString uuid_;
    CachedPhoto* photo_ = nullptr;
    ElidedLabel* name_;
    FittedText* price_;
};

}  // namespace tillora
