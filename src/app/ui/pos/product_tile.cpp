/*
 * Draws one product card and keeps its in-cart look in step with the cart. The constructor builds
 * the picture, name and bottom row from the product's JSON, then listens to the quantity provider
 * for that product's id. Each value it hears goes to showQuantity, which stores it, sets the badge
 * and asks for a repaint; paintEvent picks the border from the stored quantity. A product without
 * a readable id gets no subscription, so its quantity stays 0 and its badge hidden.
 */
#include "ui/pos/product_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/cart_product_quantities.h"
#include "data/repositories/cloud_values.h"
#include "ui/pos/product_placeholder.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/fitted_text.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kRadius = 6;

FittedText* priceLabel(const QString& text)
{
    auto* price = new FittedText;
    price->setObjectName(QStringLiteral("product_tile_price"));
    price->setText(text);
    return price;
}

// The id goes through its plain text, and the whole text must parse as an integer: "42" gives 42,
// "a42" gives nothing. A null id gives nothing either.
std::optional<qint64> productIdOf(const Json& product)
{
    const Json& id = jsonMember(product, "id");
    bool parsed = false;
    const qint64 value = plainText(id).toLongLong(&parsed);
    return id.is_null() || !parsed ? std::nullopt : std::optional<qint64>(value);
}

bool hasOptions(const Json& product)
{
    const Json& options = jsonMember(product, "options");
    return options.is_array() && !options.empty();
}

}  // namespace

ProductTile::ProductTile(state::Container& container, Json product, const QString& priceText, bool showPicture,
                         const AppLocalizations& l10n, QWidget* parent)
    : TapTarget(parent),
      product_(std::move(product)),
      name_(new ClampedText(2)),
      price_(priceLabel(priceText)),
      badge_(new QLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    if (showPicture) {
        const Json& thumbnail = jsonMember(product_, "thumbnail");
        const QString url = thumbnail.is_string() ? fromUtf8(thumbnail.get<std::string>()) : QString();
        if (url.isEmpty()) {
            picture_ = new ProductPlaceholder;
        } else {
            photo_ = new CachedPhoto(url, new ProductPlaceholder);
            // Taps on the photo must fall through to the tile, which is the tap target as a whole.
            // ProductPlaceholder sets the same attribute on itself.
            photo_->setAttribute(Qt::WA_TransparentForMouseEvents);
            photo_->setCornerRadius(kRadius);
            picture_ = photo_;
        }
        picture_->setObjectName(QStringLiteral("product_tile_picture"));
        picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(picture_, 1);
        column->addSpacing(8);
    }

    name_->setObjectName(QStringLiteral("product_tile_name"));
    name_->setText(l10n.name(jsonText(jsonMember(product_, "name"))));
    TilloraType::text({.color = colors::color(colors::ink), .size = 16, .weight = 500}).applyTo(name_);
    column->addWidget(name_);
    // With a picture, the picture's stretch takes up the spare height. Without one this stretch
    // does, which keeps the price row at the bottom edge.
    if (showPicture)
        column->addSpacing(4);
    else
        column->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(price_);
    bottom->addWidget(price_, 1);
    if (hasOptions(product_)) {
        optionsMark_ = glyphLabel(glyphs::tune, 16, colors::color(colors::muted));
        optionsMark_->setObjectName(QStringLiteral("product_tile_options"));
        optionsMark_->setToolTip(l10n.t(QStringLiteral("Options")));
        bottom->addWidget(optionsMark_);
    }
    badge_->setObjectName(QStringLiteral("product_tile_badge"));
    badge_->setAlignment(Qt::AlignCenter);
    // A 22 × 22 badge with a radius of 11 is a circle; the side padding makes it a pill for longer
    // numbers.
    badge_->setMinimumSize(22, 22);
    badge_->setStyleSheet(QStringLiteral("QLabel { background: #3D4EF5; color: white; border-radius: 11px;"
                                         " padding: 0 6px; font-size: 12px; font-weight: 700; }"));
    badge_->hide();
    bottom->addWidget(badge_);
    column->addLayout(bottom);

    setObjectName(QStringLiteral("product_tile_") + plainText(jsonMember(product_, "id")));
    if (const auto id = productIdOf(product_)) {
        quantityHolder_ = cartProductQuantityProvider(*id);
        quantitySubscription_ = container.listen(
            quantityHolder_,
            [self = QPointer<ProductTile>(this)](const qint64*, const qint64& next) {
                if (self)
                    self->showQuantity(next);
            },
            true);
    }
}

QString ProductTile::nameText() const
{
    return name_->text();
}

QString ProductTile::priceText() const
{
    // price_ is declared as a plain QWidget, but it is set once, from priceLabel, so it is a
    // FittedText.
    return static_cast<FittedText*>(price_)->text();
}

bool ProductTile::showsOptionsMark() const
{
    return optionsMark_ != nullptr;
}

bool ProductTile::showsBadge() const
{
    // isHidden asks about the badge itself. isVisible would also be false while the tile or its
    // window is not on screen.
    return !badge_->isHidden();
}

void ProductTile::showQuantity(qint64 quantity)
{
    // The first value counts as a change only if it differs from the initial 0: the values 0, 2,
    // 2, 3 make two changes.
    if (quantity != quantity_)
        ++quantityChanges_;
    quantity_ = quantity;
    badge_->setText(QString::number(quantity));
    badge_->setVisible(quantity > 0);
    update();
}

void ProductTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool inCart = quantity_ >= 1;
    const double border = inCart ? 2.0 : 1.0;
    QPainterPath card;
    // A pen is drawn half on each side of its path, so the path moves in by half the border: 1 for
    // the 2-wide one, 0.5 for the 1-wide one. Without this the widget's edge would cut off the
    // outer half.
    card.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), kRadius, kRadius);
    painter.setPen(QPen(colors::color(inCart ? colors::primary : colors::outlineVariant), border));
    painter.setBrush(Qt::white);
    painter.drawPath(card);
}

}  // namespace tillora
