/*
 * Keeps a column of label and value rows in a body that a checkable button folds and unfolds. The
 * button's checked state is the only record of whether the card is open, and setOpen() brings the
 * icon and the body in line with it. show() replaces the texts and the address rows but leaves the
 * folding alone, so an opened card stays open when the window rebuilds.
 */
#include "edge/window/edge_details_card.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "data/app_version.h"
#include "edge/window/edge_fact.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

EdgeDetailsCard::EdgeDetailsCard(QWidget* parent) : EdgeCard(QStringLiteral("edge_details_card"), parent)
{
    expander_ = new QToolButton;
    expander_->setObjectName(QStringLiteral("edge_details_toggle"));
    expander_->setProperty("edgeRole", QStringLiteral("icon"));
    expander_->setCheckable(true);
    expander_->setIconSize({24, 24});
    connect(expander_, &QToolButton::toggled, this, &EdgeDetailsCard::setOpen);
    setTrailing(expander_);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("edge_details_body"));
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    version_ = new EdgeFact(QStringLiteral("edge_detail_version"));
    edgeId_ = new EdgeFact(QStringLiteral("edge_detail_id"), EdgeFact::Face::monospace);
    port_ = new EdgeFact(QStringLiteral("edge_detail_port"));
    // A layout of its own, so that show() can empty and refill the addresses without disturbing
    // the port above or the fingerprint below.
    addressRows_ = new QVBoxLayout;
    addressRows_->setSpacing(8);
    fingerprint_ = new EdgeFact(QStringLiteral("edge_detail_fingerprint"), EdgeFact::Face::monospace);
    layout->addWidget(version_);
    layout->addWidget(edgeId_);
    layout->addWidget(port_);
    layout->addLayout(addressRows_);
    layout->addWidget(fingerprint_);
    content()->addWidget(body_);
    // The button already starts unchecked, so no toggled signal would come; this direct call sets
    // the first icon and hides the body.
    setOpen(false);
}

bool EdgeDetailsCard::isOpen() const
{
    return expander_->isChecked();
}

// Serves both clicks and direct calls. After a click the button already matches, and only the icon
// and body change. A direct call on a differing state checks the button, whose toggled signal
// enters here once more; that inner call finds the states equal, so the recursion ends there.
void EdgeDetailsCard::setOpen(bool open)
{
    if (expander_->isChecked() != open)
        expander_->setChecked(open);
    expander_->setIcon(glyphIcon(open ? glyphs::expandLess : glyphs::expandMore, colors::color(colors::ink)));
    body_->setVisible(open);
}

void EdgeDetailsCard::show(const View& view)
{
    const auto l10n = l10nOf(this);
    setTitle(l10n.t(QStringLiteral("edge.advanced")));
    expander_->setToolTip(l10n.t(QStringLiteral("edge.advanced")));
    version_->setTexts(l10n.t(QStringLiteral("edge.version")), appVersion());
    edgeId_->setTexts(l10n.t(QStringLiteral("edge.edge_id")), view.edgeId);
    port_->setTexts(l10n.t(QStringLiteral("edge.port")), QString::number(view.port));
    // Deleting a layout item does not delete its widget, so both go; otherwise old rows would stay
    // on the card as children without a layout.
    while (QLayoutItem* item = addressRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < view.addresses.size(); ++index) {
        auto* row = new EdgeFact(QStringLiteral("edge_detail_address_%1").arg(index), EdgeFact::Face::monospace);
        addressRows_->addWidget(row);
        row->setTexts(l10n.t(QStringLiteral("edge.address")), view.addresses[index]);
    }
    fingerprint_->setTexts(l10n.t(QStringLiteral("edge.fingerprint")), view.fingerprint);
}

}  // namespace tillora
