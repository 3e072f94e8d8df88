#pragma once

#include <memory>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/admin/suppliers/purchase_payment.h"
#include "ui/overlay/overlay_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tillora {

class DateField;
class PaymentForm;

namespace suppliers {

// One payment to a supplier against one purchase: the amount (the amount
// due to start with, never above it), the method, a reference, notes and
// the payment date. Posts to "purchases/<id>/payments" and ends with true
// once the cloud has recorded it; Cancel, a click beside it and Escape end
// it without a result, but not while the request runs: a payment the cloud
// accepts must be seen, or the purchase would look unpaid and be paid twice.
class PurchasePaymentDialog : public Overlay<bool> {
    Q_OBJECT
public:
    PurchasePaymentDialog(state::Container& container, Json purchase, QWidget* parent = nullptr);
    ~PurchasePaymentDialog() override;

    bool isBusy() const { return busy_; }
    bool mayDismiss() const override { return !busy_; }
    PaymentDraft draft() const;

    QLineEdit* amountInput() const;
    QComboBox* methodInput() const;
    QLineEdit* referenceInput() const { return reference_; }
    QLineEdit* notesInput() const;
    DateField* dateField() const { return date_; }
    QPushButton* cancelButton() const;
    QPushButton* submitButton() const;
    QString amountError() const;
    QString generalError() const;

    // What "Record payment" does; returns at once while a request runs.
    QCoro::Task<> submit();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> runSubmit(QPointer<PurchasePaymentDialog> self);
    void setBusy(bool busy);
    void retranslate();

    state::Container& container_;
    Json purchase_;
    bool busy_ = false;

    std::unique_ptr<PaymentForm> form_;
    QLabel* referenceNumber_;
    QLabel* referenceCaption_;
    QLineEdit* reference_;
    DateField* date_;
};

// Opens the dialog for `purchase` on the host that holds `context`: true
// when a payment was recorded.
QCoro::Task<bool> recordPurchasePayment(state::Container& container, QWidget* context, Json purchase);

}  // namespace suppliers

}  // namespace tillora
