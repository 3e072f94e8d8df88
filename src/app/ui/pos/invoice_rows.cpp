/*
 * Turns the register's state into label and value pairs, then draws them in a two-column grid. The
 * first half is a plain function that only reads the state; the view keeps the last rows it was
 * given and a pool of widget pairs that grows but does not shrink. Callers can therefore hand over
 * the full list on each change, and equal lists cost one comparison.
 */
#include "ui/pos/invoice_rows.h"

#include <QGridLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/pos_state.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/fitted_text.h"

namespace tillora {

namespace {

// A money entry's "formatted" text when it is a map, else its text.
QString moneyValue(const Json& value)
{
    if (value.is_object())
        return jsonText(jsonMember(value, "formatted"));
    return jsonText(value);
}

// The first key whose value is not null wins, so a tax with a null "amount" and a "total" of 5
// gives 5. An empty string still counts as present.
const Json& firstPresent(const Json& entry, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const Json& value = jsonMember(entry, key);
        if (!value.is_null())
            return value;
    }
    // The result is a reference, so the fallback must outlive the call.
    static const Json none;
    return none;
}

}  // namespace

std::vector<InvoiceRow> invoiceRows(const PosState& state, const AppLocalizations& l10n)
{
    std::vector<InvoiceRow> rows;
    rows.push_back({l10n.t(QStringLiteral("Subtotal")), state.fmt("subTotal")});
    for (const Json& tax : state.taxes()) {
        const QString name = jsonText(jsonMember(tax, "name"));
        rows.push_back({name.isEmpty() ? l10n.t(QStringLiteral("Tax")) : name,
                        moneyValue(firstPresent(tax, {"amount", "total", "value"}))});
    }
    if (const Json* discount = state.discount()) {
        const QString name = jsonText(jsonMember(*discount, "name"));
        QString label = l10n.t(QStringLiteral("Discount"));
        if (!name.isEmpty())
            label += QStringLiteral(" (") + name + QLatin1Char(')');
        rows.push_back({label, QStringLiteral("- ") + moneyValue(jsonMember(*discount, "value"))});
    }
    // Only the values are replaced; labels and row count stay, so the grid keeps its shape during
    // an update.
    if (state.cartUpdating) {
        for (InvoiceRow& row : rows)
            row.value = QStringLiteral("\u2026");
    }
    return rows;
}

InvoiceRowsView::InvoiceRowsView(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this))
{
    setObjectName(QStringLiteral("pos_invoice_rows"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(6);
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
}

void InvoiceRowsView::showRows(const std::vector<InvoiceRow>& rows)
{
    if (rows == rows_ && !cells_.empty())
        return;
    rows_ = rows;
    // Pairs are made only for rows beyond the pool; the grid's addWidget gives them this view as
    // parent, which then owns them.
    while (cells_.size() < rows.size()) {
        auto* label = new ElidedLabel;
        TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(label);
        auto* value = new FittedText;
        value->setEdge(Qt::AlignTrailing);
        TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(value);
        const int at = int(cells_.size());
        label->setObjectName(QStringLiteral("pos_invoice_label_%1").arg(at));
        value->setObjectName(QStringLiteral("pos_invoice_value_%1").arg(at));
        grid_->addWidget(label, at, 0);
        grid_->addWidget(value, at, 1);
        cells_.emplace_back(label, value);
    }
    // Runs over the whole pool, not just the new rows: going from four rows to three hides the
    // fourth pair, which keeps its old text until it is needed again.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const bool shown = i < rows.size();
        cells_[i].first->setVisible(shown);
        cells_[i].second->setVisible(shown);
        if (shown) {
            cells_[i].first->setText(rows[i].label);
            cells_[i].second->setText(rows[i].value);
        }
    }
}

}  // namespace tillora
