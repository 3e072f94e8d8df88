#pragma once

#include <vector>

#include <QString>
#include <QWidget>

class QGridLayout;

namespace tillora {

class AppLocalizations;
class ElidedLabel;
class FittedText;
struct PosState;

// One row of the order's money: a label and its value text.
struct InvoiceRow {
    QString label;
    QString value;

    bool operator==(const InvoiceRow&) const = default;
};

// The invoice rows above the total: "Subtotal", one row per tax, and the
// discount when the cart has one ("- " and its value). While the cart is
// updating every value reads "…".
std::vector<InvoiceRow> invoiceRows(const PosState& state, const AppLocalizations& l10n);

// The rows drawn: each label at the start (cut with an ellipsis), each value
// at the end, left to right, shrunk to fit.
class InvoiceRowsView : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceRowsView(QWidget* parent = nullptr);

    void showRows(const std::vector<InvoiceRow>& rows);
    const std::vector<InvoiceRow>& rows() const { return rows_; }

private:
    QGridLayout* grid_;
    std::vector<InvoiceRow> rows_;
    std::vector<std::pair<ElidedLabel*, FittedText*>> cells_;
};

}  // namespace tillora
