/*
 * Creates the card's widgets once, then fills them on each call to show(), which switches between
 * a notice and a column of facts according to whether a branch is given. The constructor sets no
 * texts itself, so show() has to run before there is anything to read. Captions are looked up
 * again on each call, so a change of language appears with the next show().
 */
#include "edge/window/edge_status_card.h"

#include <QVBoxLayout>

#include "edge/edge_order_store.h"
#include "edge/window/edge_fact.h"
#include "edge/window/edge_theme.h"
#include "ui/localization.h"
#include "ui/widgets/boxed_notice.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

EdgeStatusCard::EdgeStatusCard(QWidget* parent) : EdgeCard(QStringLiteral("edge_status_card"), parent)
{
    notConfigured_ = edge_theme::notice(QStringLiteral("edge_not_configured"), glyphs::settings);
    content()->addWidget(notConfigured_);
    facts_ = new QWidget;
    auto* layout = new QVBoxLayout(facts_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    branch_ = new EdgeFact(QStringLiteral("edge_health_branch"));
    register_ = new EdgeFact(QStringLiteral("edge_health_register"));
    pending_ = new EdgeFact(QStringLiteral("edge_health_pending"));
    held_ = new EdgeFact(QStringLiteral("edge_health_store"));
    for (auto* fact : {branch_, register_, pending_, held_})
        layout->addWidget(fact);
    content()->addWidget(facts_);
}

void EdgeStatusCard::show(const std::optional<EdgeBranchConfig>& branch, const EdgeOrderStore* orders)
{
    const auto l10n = l10nOf(this);
    setTitle(l10n.t(QStringLiteral("edge.health")));
    notConfigured_->setTexts(l10n.t(QStringLiteral("edge.not_configured")),
                             l10n.t(QStringLiteral("edge.not_configured_hint")));
    notConfigured_->setVisible(!branch);
    facts_->setVisible(branch.has_value());
    // The facts are hidden at this point and keep the texts of the previous call. Past this line
    // `branch` may be dereferenced.
    if (!branch)
        return;
    const QString unknown = l10n.t(QStringLiteral("edge.health_unknown"));
    branch_->setTexts(l10n.t(QStringLiteral("edge.health_branch")), QString::number(branch->branchId));
    // A branch may come without a register id; the row then disappears instead of reading as
    // unknown.
    register_->setVisible(branch->registerId.has_value());
    if (branch->registerId)
        register_->setTexts(l10n.t(QStringLiteral("edge.health_register")), QString::number(*branch->registerId));
    // A null store gives the unknown text, because 0 would read as a store with nothing to send.
    pending_->setTexts(l10n.t(QStringLiteral("edge.health_pending")),
                       orders ? QString::number(orders->drainable().size()) : unknown);
    held_->setTexts(l10n.t(QStringLiteral("edge.health_store")),
                    orders ? QString::number(orders->orders().size()) : unknown);
}

}  // namespace tillora
