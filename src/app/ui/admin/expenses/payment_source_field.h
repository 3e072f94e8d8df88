#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "data/expenses/expense_form_meta.h"

class QLabel;
class QPushButton;

namespace tillora::expenses {

// Where the money of an expense or a payment comes from: "Payment source"
// (required), one chip per choice (a till icon for the cashier drawer, a
// building for the rest), a hint under the two known sources, and the
// error. A tap runs the change action, only while the field is enabled; the
// owner passes the chosen value back with setChosen. Chips are
// "payment_source.<value>", the hint "payment_source_hint" and the error
// "payment_source_error".
class PaymentSourceField : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const QString&)>;

    PaymentSourceField(std::vector<Choice> choices, std::optional<QString> chosen, OnChange onChange,
        QWidget* parent = nullptr);

    void setChosen(std::optional<QString> chosen);
    // An English source text, or nothing.
    void setError(std::optional<QString> error);
    void setFieldEnabled(bool enabled);

    std::optional<QString> chosen() const { return chosen_; }
    QString hintText() const;
    QString errorText() const;
    QPushButton* chip(const QString& value) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::vector<Choice> choices_;
    std::optional<QString> chosen_;
    std::optional<QString> error_;
    OnChange onChange_;
    bool enabled_ = true;
    QLabel* heading_;
    std::vector<QPushButton*> chips_;
    QWidget* hint_;
    QLabel* hintIcon_;
    QLabel* hintText_;
    QLabel* errorLabel_;
};

}  // namespace tillora::expenses
