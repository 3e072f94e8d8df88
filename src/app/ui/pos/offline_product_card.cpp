/*
 * Builds a tappable card from one product, stacking picture, name and price, and paints its white
 * rounded ground underneath. The constructor does the work once: it fills the child widgets, which
 * get their parent from the layout, then makes them ignore the mouse so that taps land on the
 * card. The text getters read back from those labels; this class has no setters, so a changed
 * product needs a new card.
 */
#include "ui/pos/offline_product_card.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/local/products_table.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/fitted_text.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kRadius = 6;

// The box that stands for a missing photo: a pale menu icon on light ground.
QWidget* menuPlaceholder()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("offline_card_placeholder"));
    // The rule is tied to the object name because QLabel is itself a QFrame, so a bare QFrame rule
    // would also style the icon label inside.
    box->setStyleSheet(QStringLiteral("QFrame#offline_card_placeholder { background: %1; border-radius: %2px; }")
                           .arg(colors::color(colors::surfaceContainer).name())
                           .arg(kRadius));
    auto* column = new QVBoxLayout(box);
    column->addWidget(glyphLabel(glyphs::restaurantMenu, 36, colors::color(colors::unselectedControl)), 0,
                      Qt::AlignCenter);
    return box;
}

}  // namespace

OfflineProductCard::OfflineProductCard(const Product& product, const QString& priceText, const AppLocalizations& l10n,
                                       QWidget* parent)
    : TapTarget(parent), uuid_(product.uuid), name_(new ElidedLabel), price_(new FittedText)
{
    setObjectName(QStringLiteral("offline_card_") + product.uuid);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    QWidget* picture = nullptr;
    // A missing address and one made of blanks both end up empty here, so photo_ stays null for
    // either.
    const QString url = product.thumbnailUrl.value_or(QString()).trimmed();
    if (url.isEmpty()) {
        picture = menuPlaceholder();
    } else {
        photo_ = new CachedPhoto(url, menuPlaceholder());
        photo_->setCornerRadius(kRadius);
        picture = photo_;
    }
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(picture, 1);
    name_->setObjectName(QStringLiteral("offline_card_name"));
    name_->setText(l10n.name(product.name));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 500}).applyTo(name_);
    column->addWidget(name_);
    price_->setObjectName(QStringLiteral("offline_card_price"));
    price_->setText(priceText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(price_);
    column->addWidget(price_);
    // Has to come after the last addWidget: findChildren walks the whole tree below the card, but
    // a part added later would keep taking the mouse itself.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(name_->text());
}

QString OfflineProductCard::nameText() const
{
    return name_->text();
}

QString OfflineProductCard::priceText() const
{
    return price_->text();
}

void OfflineProductCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the 1-pixel outline on whole pixels: on a card 100 wide the path
    // runs from 0.5 to 99.5, so the stroke covers 0 to 1 and 99 to 100.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.setPen(QPen(colors::color(colors::outlineVariant), 1.0));
    painter.setBrush(Qt::white);
    painter.drawPath(card);
}

}  // namespace tillora
