#pragma once

#include <initializer_list>
#include <optional>

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tillora {

class AppLocalizations;
class ProgressRing;

// The methods a payment is made by, in order: the English label and the
// code sent.
struct PaymentMethod {
    const char* label;
    const char* code;
};
inline constexpr PaymentMethod kPaymentMethods[] = {
    {"Cash", "cash"}, {"Card", "card"}, {"Bank transfer", "bank_transfer"}, {"Cheque", "cheque"}, {"Other", "other"},
};

// Why `amount` (as typed) can't be paid against `due`, as an English source
// text: "Enter a valid amount" (no number, or 0 or less) or "More than the
// amount due"; nothing when it can. A due of 0 or less sets no upper bound.
std::optional<QString> paymentAmountProblem(const QString& amount, double due);

// "<label> (optional)", translated but for the brackets.
QString optionalCaption(const AppLocalizations& l10n, const char* label);
// A field's caption, muted, over its input.
QLabel* formCaption();
// A caption, its input and what else is given, stacked as one block.
QWidget* formBlock(std::initializer_list<QWidget*> parts);

// What the back office's "Record payment" dialogs (an expense's, a
// purchase's) are made of, built into `dialog`: a column 380 wide that
// scrolls when the window is short, with the title, the red due line and
// the blocks below, placed by the dialog in its own order among its own
// fields; under it, outside the scrolling part, Cancel and "Record
// payment", which shows a small ring in place of its label while busy.
// The parts are named "<name>_title", "<name>_due", "<name>_amount",
// "<name>_amount_error", "<name>_method", "<name>_notes", "<name>_error",
// "<name>_cancel" and "<name>_submit".
class PaymentForm {
public:
    PaymentForm(QWidget* dialog, const QString& name);

    // The scrolling column, the title and due line already in it.
    QVBoxLayout* column() const { return column_; }
    // "Amount" over the amount (left to right, numeric) and its error.
    QWidget* amountBlock() const { return amountBlock_; }
    // "Payment method" over the drop-down of kPaymentMethods, on "cash".
    QWidget* methodBlock() const { return methodBlock_; }
    // "Notes (optional)" over its field.
    QWidget* notesBlock() const { return notesBlock_; }
    QLabel* generalErrorLabel() const { return generalError_; }

    QLineEdit* amount() const { return amount_; }
    QComboBox* method() const { return method_; }
    QLineEdit* notes() const { return notes_; }
    QPushButton* cancel() const { return cancel_; }
    QPushButton* submit() const { return submit_; }

    // The texts in `l10n`, the due line showing `dueMoney` (none when empty).
    void retranslate(const AppLocalizations& l10n, const QString& dueMoney);
    // Amount, method, notes and both actions disabled; the ring for the label.
    void setBusy(bool busy);
    // Shown as given; none hides them.
    void showAmountError(const std::optional<QString>& text);
    void showGeneralError(const std::optional<QString>& text);
    QString amountError() const;
    QString generalError() const;
    // The amount takes the focus once the host, which focuses a panel as it
    // opens it, has done so.
    void focusAmountSoon();

private:
    QVBoxLayout* column_;
    QLabel* title_;
    QLabel* due_;
    QWidget* amountBlock_;
    QLabel* amountCaption_;
    QLineEdit* amount_;
    QLabel* amountError_;
    QWidget* methodBlock_;
    QLabel* methodCaption_;
    QComboBox* method_;
    QWidget* notesBlock_;
    QLabel* notesCaption_;
    QLineEdit* notes_;
    QLabel* generalError_;
    QPushButton* cancel_;
    QPushButton* submit_;
    ProgressRing* submitRing_;
    QString submitLabel_;
};

}  // namespace tillora
