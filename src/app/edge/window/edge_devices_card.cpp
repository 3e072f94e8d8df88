/*
 * Lists the devices it is handed, one row each, with a count at the title's end and a text for an
 * empty list. Each show() throws the old rows away and builds new ones through deviceRow(), so no
 * row keeps state between calls. Revoked devices stay in the list, with another icon, colour and
 * state word, but are left out of the count.
 */
#include "edge/window/edge_devices_card.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "edge/window/edge_theme.h"
#include "time/minute_stamp.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

EdgeDevicesCard::EdgeDevicesCard(QWidget* parent) : EdgeCard(QStringLiteral("edge_devices_card"), parent)
{
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("edge_devices_count"));
    count_->setFont(edge_theme::brand(16));
    edge_theme::setTextColor(count_, colors::muted);
    setTrailing(count_);

    empty_ = new QWidget;
    empty_->setObjectName(QStringLiteral("edge_devices_none"));
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(4);
    emptyTitle_ = new QLabel;
    emptyTitle_->setObjectName(QStringLiteral("edge_devices_none_title"));
    emptyTitle_->setWordWrap(true);
    emptyTitle_->setFont(edge_theme::body(14, 500));
    emptyHint_ = new QLabel;
    emptyHint_->setObjectName(QStringLiteral("edge_devices_none_hint"));
    emptyHint_->setWordWrap(true);
    edge_theme::setTextColor(emptyHint_, colors::muted);
    emptyLayout->addWidget(emptyTitle_);
    emptyLayout->addWidget(emptyHint_);
    content()->addWidget(empty_);

    rows_ = new QVBoxLayout;
    rows_->setSpacing(12);
    content()->addLayout(rows_);
}

// An id of 8 characters such as "ABCDEFGH" stays whole, while "ABCDEFGHI" with 9 becomes
// "…DEFGHI", 7 characters in all. The result is for display and need not be unique.
QString EdgeDevicesCard::shortDeviceId(const QString& deviceId)
{
    return deviceId.size() > 8 ? QStringLiteral("…") + deviceId.right(6) : deviceId;
}

// Takes the list by value because it sorts it in place; the caller's order is untouched.
void EdgeDevicesCard::show(QList<EdgeDevice> devices)
{
    const auto l10n = l10nOf(this);
    setTitle(l10n.t(QStringLiteral("edge.devices")));
    // Three devices with one revoked give a count of 2 above three rows.
    const auto active = std::count_if(devices.begin(), devices.end(), [](const EdgeDevice& d) { return !d.isRevoked(); });
    count_->setText(QString::number(active));
    emptyTitle_->setText(l10n.t(QStringLiteral("edge.devices_none")));
    emptyHint_->setText(l10n.t(QStringLiteral("edge.devices_none_hint")));
    // Depends on the list and not on the count: if every device is revoked, the count is 0 but the
    // rows still show and this text stays hidden.
    empty_->setVisible(devices.isEmpty());

    // The widget is deleted apart from its item, since the item does not own it.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Newest pairing first. Devices with equal times keep the order they came in, so their rows do
    // not swap between rebuilds.
    std::stable_sort(devices.begin(), devices.end(),
                     [](const EdgeDevice& a, const EdgeDevice& b) { return a.pairedAt > b.pairedAt; });
    for (int index = 0; index < devices.size(); ++index)
        rows_->addWidget(deviceRow(devices[index], index));
}

// Returns a row without a parent; adding it to rows_ in show() gives it one. The index is the
// place after sorting, so edge_device_0 is the newest device, and a device's row name can change
// when another is paired.
QWidget* EdgeDevicesCard::deviceRow(const EdgeDevice& device, int index) const
{
    const auto l10n = l10nOf(this);
    const bool revoked = device.isRevoked();
    const QRgb tone = revoked ? edge_theme::kInactive : edge_theme::kActive;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("edge_device_%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(glyphLabel(revoked ? glyphs::block : glyphs::tabletAndroid, 26, QColor::fromRgba(tone)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A device without a name gets the card's own title text in its place.
    auto* name = new QLabel(device.name.isEmpty() ? l10n.t(QStringLiteral("edge.devices")) : device.name);
    name->setObjectName(QStringLiteral("edge_device_name"));
    // A label otherwise guesses the format; this shows a name containing tags letter by letter.
    name->setTextFormat(Qt::PlainText);
    name->setFont(edge_theme::body(14, 500));
    auto* detail = new QLabel(localMinuteStamp(device.pairedAt) + QStringLiteral(" · ") + shortDeviceId(device.deviceId));
    detail->setObjectName(QStringLiteral("edge_device_detail"));
    detail->setTextFormat(Qt::PlainText);
    // Keeps the time, the dot and the id in this order when the window reads right to left.
    detail->setLayoutDirection(Qt::LeftToRight);
    detail->setFont(edge_theme::monospace(12));
    edge_theme::setTextColor(detail, colors::muted);
    texts->addWidget(name);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    auto* state =
        new QLabel(l10n.t(revoked ? QStringLiteral("edge.device_revoked") : QStringLiteral("edge.device_paired")));
    state->setObjectName(QStringLiteral("edge_device_state"));
    state->setFont(edge_theme::brand(13, 500));
    edge_theme::setTextColor(state, tone);
    layout->addWidget(state);
    return row;
}

}  // namespace tillora
