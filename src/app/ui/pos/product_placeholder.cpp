/*
 * Shows a flat box with a faded logo in its middle, or a faded glyph when the logo has no image.
 * The constructor fills both and picks one through showsLogo. No layout holds them, so resizeEvent
 * sizes and centres the two by hand.
 */
#include "ui/pos/product_placeholder.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/svg_image.h"

namespace tillora {

namespace {
// The logo's own proportions (168 × 48).
constexpr double kLogoAspect = 168.0 / 48.0;
}  // namespace

ProductPlaceholder::ProductPlaceholder(int iconSize, int padding, QWidget* parent)
    : QFrame(parent), padding_(padding), logo_(new SvgImage(24, this)), icon_(nullptr)
{
    setObjectName(QStringLiteral("product_placeholder"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::color(colors::surfaceContainer));
    setPalette(palette);

    icon_ = glyphLabel(glyphs::restaurantMenu, iconSize, colors::withAlpha(colors::muted, 0.35), this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_->showAsset(QStringLiteral("logo.svg"));
    auto* faded = new QGraphicsOpacityEffect(logo_);
    faded->setOpacity(0.35);
    logo_->setGraphicsEffect(faded);
    logo_->setVisible(showsLogo());
    icon_->setVisible(!showsLogo());
}

bool ProductPlaceholder::showsLogo() const
{
    return logo_->hasImage();
}

void ProductPlaceholder::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const QRect inner = rect().adjusted(padding_, padding_, -padding_, -padding_);
    // The logo takes the greatest height that fits both ways. A box of 204 × 100 with padding 18
    // leaves 168 × 64; the width allows 168 / 3.5 = 48, which is less than 64, so 48 wins. The
    // floor of 1 applies when the padding uses up the whole box.
    const int height = std::max(1, std::min(inner.height(), int(inner.width() / kLogoAspect)));
    logo_->setImageHeight(height);
    logo_->move(rect().center() - QPoint(logo_->width() / 2, logo_->height() / 2));
    icon_->adjustSize();
    icon_->move(rect().center() - QPoint(icon_->width() / 2, icon_->height() / 2));
}

}  // namespace tillora
