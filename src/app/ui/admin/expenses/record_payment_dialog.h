#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/admin/expenses/expense_draft.h"
#include "ui/overlay/overlay_panel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tillora {
class PaymentForm;
}

namespace tillora::expenses {

class PaymentSourceField;

// "Record payment" for one expense: the amount (at most what is due), where
// the money came from (always to be chosen), the method and a note. POSTs
// the payment to the expense's "payments" and ends with the cloud's reply
// (the updated expense; {} when the reply was empty or not an object);
// Cancel ends it without a result. While it saves every input is disabled.
class RecordPaymentDialog : public Overlay<Json> {
    Q_OBJECT
public:
    RecordPaymentDialog(state::Container& container, Json expense, QWidget* parent = nullptr);
    ~RecordPaymentDialog() override;

    const PaymentDraft& draft() const { return draft_; }
    bool isSaving() const { return saving_; }
    QLineEdit* amountInput() const;
    QComboBox* methodInput() const;
    QLineEdit* notesInput() const;
    PaymentSourceField* sourceField() const { return source_; }
    QPushButton* submitButton() const;
    QPushButton* cancelButton() const;
    QString amountError() const;
    QString errorText() const;

    QCoro::Task<> submit();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> runSubmit(QPointer<RecordPaymentDialog> self);
    void setSaving(bool saving);
    void refresh();
    void retranslate();

    state::Container& container_;
    Json expense_;
    PaymentDraft draft_;
    PaymentErrors errors_;
    std::optional<QString> generalError_;
    bool saving_ = false;

    std::unique_ptr<PaymentForm> form_;
    PaymentSourceField* source_;
};

}  // namespace tillora::expenses
