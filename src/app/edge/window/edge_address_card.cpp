/*
 * Lays out the address line, a hint and a change notice under a title whose end holds the refresh
 * button, and fills them from a View. The constructor sets no words: show() must run once before
 * the card reads properly, and again on each change of state or language. The button only emits
 * refreshRequested, and the reading itself is left to the receiver, which reports progress back
 * through View::refreshing.
 */
#include "edge/window/edge_address_card.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "edge/window/edge_theme.h"
#include "ui/localization.h"
#include "ui/widgets/boxed_notice.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

EdgeAddressCard::EdgeAddressCard(QWidget* parent) : EdgeCard(QStringLiteral("edge_address_card"), parent)
{
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("edge_refresh_address"));
    refresh_->setProperty("edgeRole", QStringLiteral("icon"));
    refresh_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::ink)));
    refresh_->setIconSize({22, 22});
    connect(refresh_, &QToolButton::clicked, this, &EdgeAddressCard::refreshRequested);
    refreshSlot_ = new QStackedWidget;
    // The fixed size keeps the title row from moving when the button gives way to the ring.
    refreshSlot_->setFixedSize(36, 36);
    refreshSlot_->addWidget(refresh_);
    auto* ringHolder = new QWidget;
    auto* ringLayout = new QVBoxLayout(ringHolder);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    auto* ring = new ProgressRing(colors::color(colors::primary), 20, 2.2);
    ring->setObjectName(QStringLiteral("edge_refresh_progress"));
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    // Second page, so index 1: show() picks the button with 0 and the ring with 1, and relies on
    // this order of adding.
    refreshSlot_->addWidget(ringHolder);
    setTrailing(refreshSlot_);

    address_ = new QLabel;
    address_->setObjectName(QStringLiteral("edge_address_line"));
    address_->setTextFormat(Qt::PlainText);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    address_->setLayoutDirection(Qt::LeftToRight);
    address_->setFont(edge_theme::brand(28));
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("edge_address_hint"));
    hint_->setWordWrap(true);
    edge_theme::setTextColor(hint_, colors::muted);
    changed_ = edge_theme::notice(QStringLiteral("edge_address_changed"), glyphs::wifiTetheringError);
    content()->addWidget(address_);
    content()->addWidget(hint_);
    content()->addWidget(changed_);
}

// Having this name, it hides QWidget::show() for callers that hold an EdgeAddressCard.
void EdgeAddressCard::show(const View& view)
{
    const auto l10n = l10nOf(this);
    setTitle(l10n.t(QStringLiteral("edge.address")));
    refresh_->setToolTip(l10n.t(QStringLiteral("edge.refresh_address")));
    refresh_->setEnabled(!view.refreshing);
    refreshSlot_->setCurrentIndex(view.refreshing ? 1 : 0);
    // An address A with port 8080 gives "A:8080"; with no address the port is left out too and a
    // lone dash shows.
    address_->setText(view.primaryAddress ? *view.primaryAddress + u':' + QString::number(view.port)
                                          : QStringLiteral("—"));
    hint_->setText(l10n.t(view.running ? QStringLiteral("edge.online_hint") : QStringLiteral("edge.offline_hint")));
    changed_->setTexts(l10n.t(QStringLiteral("edge.address_changed")),
                       l10n.t(QStringLiteral("edge.address_changed_hint")));
    changed_->setVisible(view.addressChanged);
}

}  // namespace tillora
