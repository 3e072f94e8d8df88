/*
 * Finds the order types that can be filtered on, picks the orders that match, and shows the choice
 * as chips. typesInData() supplies the types, setTypes() builds a chip for each, and filtered()
 * applies the selected one. The bar keeps no selection of its own: a click only calls onSelect_,
 * and the caller must pass the new selection back through setTypes(). Types are compared by their
 * id text, so differing objects with one id count as the same type.
 */
#include "ui/screens/pos_orders_screen/order_type_filter.h"

#include <algorithm>
#include <set>

#include <QHBoxLayout>
#include <QPushButton>

#include "data/l10n/app_localizations.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/order_card_rules.h"
#include "ui/theme_colors.h"
#include "ui/widgets/choice_chip.h"

namespace tillora {

namespace order_filter {

namespace {


// Ids not named here share rank 4, which leaves their order to the id comparison in typesInData().
int rankOf(const QString& id)
{
    if (id == QLatin1String("dine_in"))
        return 0;
    if (id == QLatin1String("takeaway"))
        return 1;
    if (id == QLatin1String("delivery"))
        return 2;
    if (id == QLatin1String("pick_up"))
        return 3;
    return 4;
}

QString idOf(const Json& type)
{
    return jsonText(jsonMember(type, "id"));
}

}  // namespace

std::vector<Json> typesInData(const OrderTab* active, const OrderTab* upcoming, const std::optional<Json>& selected)
{
    std::vector<Json> types;
    std::set<QString> seen;
    for (const OrderTab* tab : {active, upcoming}) {
        if (!tab || tab->forbidden)
            continue;
        for (const Json& order : tab->orders) {
            const Json& type = jsonMember(order, "type");
            const QString id = idOf(type);
            // The empty test comes first, so an empty id never gets into `seen`. For a repeated id
            // the insert fails, and the first object's name and colour stand.
            if (id.isEmpty() || !seen.insert(id).second)
                continue;
            types.push_back(type.is_object() ? type : Json::object());
        }
    }
    // Keeps the chip of the selected type after its last order has left the lists, so the filter
    // stays visible and can be cleared.
    if (selected && !seen.count(idOf(*selected)))
        types.push_back(*selected);
    // Rank decides first, then the id: "zeta", "delivery", "alpha", "dine_in" have ranks 4, 2, 4,
    // 0 and come out as dine_in, delivery, alpha, zeta.
    std::stable_sort(types.begin(), types.end(), [](const Json& a, const Json& b) {
        const QString left = idOf(a);
        const QString right = idOf(b);
        const int ra = rankOf(left);
        const int rb = rankOf(right);
        return ra != rb ? ra < rb : left < right;
    });
    return types;
}

std::vector<Json> filtered(const std::vector<Json>& orders, const std::optional<Json>& selected)
{
    if (!selected)
        return orders;
    const QString wanted = idOf(*selected);
    std::vector<Json> kept;
    for (const Json& order : orders) {
        // An order without a type never matches.
        const QString id = order_card::typeId(order);
        if (!id.isEmpty() && id == wanted)
            kept.push_back(order);
    }
    return kept;
}

}  // namespace order_filter

// `onSelect` must be set, as the chips call it unchecked.
TypeFilterBar::TypeFilterBar(std::function<void(std::optional<Json>)> onSelect, QWidget* parent)
    : QScrollArea(parent), onSelect_(std::move(onSelect)), row_(new QWidget), layout_(new QHBoxLayout(row_))
{
    setObjectName(QStringLiteral("order_type_filter"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout_->setContentsMargins(16, 8, 16, 8);
    layout_->setSpacing(8);
    row_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(row_);
    // Stays hidden until setTypes() brings at least one type.
    hide();
}

QSize TypeFilterBar::sizeHint() const
{
    return {row_->sizeHint().width(), 48};
}

void TypeFilterBar::setTypes(const std::vector<Json>& types, const std::optional<Json>& selected)
{
    // setTypes() may be run from a chip's own click through onSelect_, so the old chips must
    // outlive this call; deleting one at once would destroy it during its signal.
    for (QPushButton* old : chips_)
        old->deleteLater();
    chips_.clear();
    // Removes the layout's items, the closing stretch among them; the chips themselves are not
    // deleted by this.
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    setVisible(!types.empty());
    setFixedHeight(types.empty() ? 0 : 48);
    if (types.empty())
        return;
    const AppLocalizations l10n = l10nOf(this);
    const QString selectedId = selected ? jsonText(jsonMember(*selected, "id")) : QString();
    QPushButton* all = makeChoiceChip(l10n.t(QStringLiteral("All")), !selected, colors::color(colors::ink));
    all->setObjectName(QStringLiteral("order_type_chip"));
    connect(all, &QPushButton::clicked, this, [this] { onSelect_(std::nullopt); });
    chips_.push_back(all);
    layout_->addWidget(all);
    for (const Json& type : types) {
        const QString id = jsonText(jsonMember(type, "id"));
        QString label = jsonText(jsonMember(type, "name"));
        if (label.isEmpty())
            label = id;
        // Without a selection selectedId is empty, so the first test keeps a type with an empty id
        // from showing as selected.
        const bool isSelected = selected && id == selectedId;
        QPushButton* button = makeChoiceChip(label, isSelected, order_card::colorOf(jsonMember(type, "color"), colors::ink));
        button->setObjectName(QStringLiteral("order_type_chip"));
        button->setProperty("typeId", id);
        // Copies the type, because `types` belongs to the caller and may be gone by the click.
        // isSelected is fixed when the chip is built, so each change of selection needs another
        // setTypes().
        connect(button, &QPushButton::clicked, this, [this, type, isSelected] {
            if (isSelected)
                onSelect_(std::nullopt);
            else
                onSelect_(type);
        });
        chips_.push_back(button);
        layout_->addWidget(button);
    }
    // Keeps the chips together at the start when the bar is wider than they need.
    layout_->addStretch(1);
}

QStringList TypeFilterBar::chipLabels() const
{
    QStringList labels;
    for (const QPushButton* button : chips_)
        labels << button->text();
    return labels;
}

}  // namespace tillora
