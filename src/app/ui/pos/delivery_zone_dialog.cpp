/*
 * Picks the delivery zones that apply to a branch and lets the user choose one from a list of
 * hand-painted cards. The filter is a free function that the dialog does not call: the dialog
 * shows the zones it is given. Each card holds its own copy of a zone and reads the name and fee
 * from it when painting. Clicking a card closes the dialog with that copy, while the highlighted
 * zone is only a hint and is not returned without a click.
 */
#include "ui/pos/delivery_zone_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/repositories/cloud_values.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kListWidth = 380;
constexpr int kCardHeight = 56;
constexpr int kMark = 20;

}  // namespace

std::vector<Json> branchDeliveryZones(const Json& configuration)
{
    std::vector<Json> zones;
    const Json& listed = jsonMember(configuration, "delivery_zones");
    // Without a list of zones the result is empty, not an error.
    if (!listed.is_array())
        return zones;
    // Both ids go through the same truncation before they are compared: for branch 3, a zone with
    // 3.0 is kept and one with 4 is dropped. Entries that are not objects are skipped, and the
    // others keep their order.
    const std::optional<qint64> branch = cloudNumberTruncated(&jsonMember(configuration, "branch_id"));
    for (const Json& zone : listed) {
        if (!zone.is_object())
            continue;
        const Json& own = jsonMember(zone, "branch_id");
        if (own.is_null() || cloudNumberTruncated(&own) == branch)
            zones.push_back(zone);
    }
    return zones;
}

// ---- DeliveryZoneCard ----

DeliveryZoneCard::DeliveryZoneCard(Json zone, bool selected, QWidget* parent)
    : QAbstractButton(parent), zone_(std::move(zone)), selected_(selected)
{
    setObjectName(QStringLiteral("delivery_zone_card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kCardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString DeliveryZoneCard::name() const
{
    return jsonText(jsonMember(zone_, "name"));
}

QString DeliveryZoneCard::fee() const
{
    const Json& fee = jsonMember(zone_, "fee");
    // The fee may be an object carrying ready-made text under "formatted", or a plain value that
    // is turned into text directly.
    return fee.is_object() ? jsonText(jsonMember(fee, "formatted")) : jsonText(fee);
}

QSize DeliveryZoneCard::sizeHint() const
{
    return {kListWidth, kCardHeight};
}

void DeliveryZoneCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors::color(selected_ ? colors::primary : colors::outlineVariant), selected_ ? 1.5 : 1));
    QColor ground = colors::color(selected_ ? colors::primaryContainer : colors::white);
    // While pressed, the card darkens by about 6 percent, whether it is selected or not.
    if (isDown())
        ground = ground.darker(106);
    painter.setBrush(ground);
    painter.drawRoundedRect(box, 12, 12);

    // Coordinates in a paint event are not mirrored for right-to-left layouts, so the mark, the
    // fee and the name each get their place worked out for both directions.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(14, 0, -14, 0);
    // Centred vertically: (56 - 20) / 2 leaves 18 above and below the mark.
    const QRectF mark(rtl ? inner.right() - kMark : inner.left(), (height() - kMark) / 2.0, kMark, kMark);
    const QColor tone = colors::color(selected_ ? colors::primary : colors::hint);
    painter.setPen(QPen(tone, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark.adjusted(2, 2, -2, -2));
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone);
        // The ring's path is 16 across (20 less 2 on each side) and the dot 8 (20 less 6 on each
        // side), which leaves a gap between them.
        painter.drawEllipse(mark.adjusted(6, 6, -6, -6));
    }
    painter.setPen(colors::color(colors::ink));
    // The font has to be set before the fee is measured, since the painter's metrics follow its
    // current font. The fee is placed first because the name gets whatever width remains.
    painter.setFont(TilloraType::text({.size = 15, .weight = 700}).font(font()));
    const QString feeText = fee();
    const int feeWidth = painter.fontMetrics().horizontalAdvance(feeText);
    const QRect feeBox = rtl ? QRect(inner.left(), 0, feeWidth, height()) : QRect(inner.right() - feeWidth, 0, feeWidth, height());
    painter.drawText(feeBox, Qt::AlignVCenter | Qt::AlignHCenter, feeText);
    painter.setFont(TilloraType::text({.size = 15, .weight = 600}).font(font()));
    // The 24 is a gap of 12 on either side of the name. On a card 380 wide, read left to right,
    // the mark ends at 34; a fee 50 wide starts at 315, so the name starts at 46, is 257 wide and
    // ends at 303, 12 before the fee.
    const QRect nameBox = rtl ? QRect(feeBox.right() + 12, 0, int(mark.left()) - feeBox.right() - 24, height())
                              : QRect(int(mark.right()) + 12, 0, feeBox.left() - int(mark.right()) - 24, height());
    // The side is already chosen by direction; AlignAbsolute stops Qt from mirroring it a second
    // time. A name too long for its box ends in an ellipsis.
    painter.drawText(nameBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                     painter.fontMetrics().elidedText(name(), Qt::ElideRight, nameBox.width()));
}

// ---- DeliveryZoneDialog ----

DeliveryZoneDialog::DeliveryZoneDialog(const std::vector<Json>& zones, std::optional<qint64> customerZoneId,
                                       QWidget* parent)
    : Overlay<Json>(parent), cancel_(new QPushButton)
{
    setObjectName(QStringLiteral("delivery_zone_dialog"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(glyphLabel(glyphs::locationOn, 24, colors::color(colors::primary)));
    auto* title = new QLabel(l10n.t(QStringLiteral("Which area is it going to?")));
    title->setObjectName(QStringLiteral("delivery_zone_title"));
    TilloraType::brand(19, {.color = colors::color(colors::ink), .weight = 700}).applyTo(title);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* hint = new QLabel(l10n.t(QStringLiteral("The zone sets the delivery fee added to this order.")));
    hint->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(hint);
    column->addWidget(hint);
    column->addSpacing(10);
    for (const Json& zone : zones) {
        // Testing customerZoneId first matters because two empty optionals compare equal: without
        // it, a zone with no readable id would be highlighted for a customer who has no zone.
        const bool selected = customerZoneId && cloudNumberTruncated(&jsonMember(zone, "id")) == customerZoneId;
        auto* card = new DeliveryZoneCard(zone, selected);
        card->setFixedWidth(kListWidth);
        // The lambda can hold the bare card pointer because the connection ends when the card is
        // destroyed.
        connect(card, &QAbstractButton::clicked, this, [this, card] { accept(card->zone()); });
        column->addWidget(card);
        column->addSpacing(4);
        cards_.push_back(card);
    }
    column->addSpacing(8);
    cancel_->setObjectName(QStringLiteral("delivery_zone_cancel"));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    cancel_->setCursor(Qt::PointingHandCursor);
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    column->addWidget(cancel_, 0, Qt::AlignTrailing);
}

}  // namespace tillora
