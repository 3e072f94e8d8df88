#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QRgb>
#include <QString>
#include <qcoro/qcorotask.h>

#include "async/shared_task.h"
#include "data/pos/submit_result.h"
#include "json/json.h"
#include "state/state.h"
#include "ui/money_style.h"
#include "ui/overlay/overlay_panel.h"

class QAbstractButton;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class PriceKeyGrid;
class ProgressRing;
class ToggleSwitch;

// The tender the pay dialog closes with; the opener posts it
// (PosActions::payAndPrint) and prints the receipt when withPrint is on.
struct PaymentResult {
    // Cash only: what the customer handed over, and what goes back (never below 0).
    std::optional<double> cashGiven;
    std::optional<double> change;
    // "full" when the amount paid covers the due, else "partial".
    QString mode;
    // One tender: {"method", "amount", "transaction_id": null, "gift_card_code": null}.
    Json payments = Json::array();
    bool withPrint = true;
};

// The order submission the register started, awaited by the pay dialog (for
// the reference and the payment data) and by the checkout alike.
using PendingSubmission = std::shared_ptr<SharedTask<std::optional<SubmitResult>>>;

// What the cashier has keyed on the pay dialog, and what it comes to.
// Until the first key the entered amount is the amount due.
class PayEntry {
public:
    void setDue(double due, int precision);
    void setMethod(QString methodId) { method_ = std::move(methodId); }

    // A key: "0"–"9", "." or "00". A second "." is ignored; a lone "0" is
    // replaced by the next digit.
    void append(const QString& key);
    void backspace();
    // A quick amount: the amount as a cashier would type it.
    void setAmount(double amount);

    const QString& method() const { return method_; }
    bool isCash() const { return method_ == QLatin1String("cash"); }
    const QString& text() const { return text_; }
    bool isTouched() const { return touched_; }
    double due() const { return due_; }
    int precision() const { return precision_; }
    // The keyed amount (a trailing "." dropped; nothing readable is 0), else the due.
    double entered() const;
    // Cash never pays more than the due (the rest is change); other methods
    // pay what was keyed.
    double payAmount() const;
    bool isPartial() const;
    PaymentResult result(bool withPrint) const;

private:
    QString method_ = QStringLiteral("cash");
    QString text_;
    bool touched_ = false;
    double due_ = 0;
    int precision_ = 2;
};

// Up to three round amounts above the due for cash: the due rounded up to
// 1000, 5000, 10000, 25000 and 50000, in that order, each once.
std::vector<double> payQuickAmounts(double due);

// The band under the amount: what the keyed amount means against the due.
struct PayStatus {
    QString text;                 // English source text
    std::optional<double> value;  // the amount shown beside it
    QRgb tone;
    bool warning = false;
};
PayStatus payStatusOf(const PayEntry& entry);

struct PayDialogOptions {
    // The order to pay (its id or reference); none when paying the pending submission.
    std::optional<QString> orderReference;
    // The register's running submission; null when paying an existing order.
    PendingSubmission pendingSubmission;
    bool printByDefault = true;
};

// The tender dialog: it loads the order's payment data (from the pending
// submission, else by asking the cloud), lets the cashier pick a method and
// key the amount received or charged, shows change, shortfall or
// overpayment, and closes with the payment. It records nothing itself.
// Wide (at most 800) from a window of 860, else narrow (at most 460).
class PayDialog : public Overlay<PaymentResult> {
    Q_OBJECT
public:
    enum class View { loading, failed, loaded };

    PayDialog(state::Container& container, PayDialogOptions options, QWidget* parent = nullptr);

    View view() const { return view_; }
    bool isWide() const { return wide_; }
    bool isSubmitting() const { return submitting_; }
    const PayEntry& entry() const { return entry_; }
    QString failureText() const;

    // Keys as the keypad sends them: "0"–"9", ".", "00", "backspace".
    void press(const QString& key);
    void selectMethod(const QString& methodId);
    void confirm();

    QAbstractButton* methodTile(const QString& methodId) const;
    std::vector<QAbstractButton*> methodTiles() const;
    std::vector<QAbstractButton*> quickChips() const;  // "Exact" first
    PriceKeyGrid* keypad() const { return keypad_; }
    ToggleSwitch* printSwitch() const { return print_; }
    QPushButton* payButton() const { return pay_; }
    QToolButton* headerCloseButton() const { return headerClose_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* failureCloseButton() const { return failedClose_; }
    int methodColumns() const { return columns_; }

    QSize sizeHint() const override;
    // Not while it loads (no way out there) nor once the payment is confirmed.
    bool mayDismiss() const override { return view_ != View::loading && !submitting_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> load(QPointer<PayDialog> self, state::WeakContainer container, PayDialogOptions options);
    void showFailure(std::exception_ptr error);
    void showMeta(const Json& meta);
    void buildLoaded();
    void arrange();
    void redraw();
    QString moneyText(double amount) const;

    state::Container& container_;
    PayDialogOptions options_;
    View view_ = View::loading;
    bool started_ = false;
    bool wide_ = true;
    bool submitting_ = false;
    bool withPrint_ = true;
    PayEntry entry_;
    Json methods_ = Json::array();
    QString currency_;
    MoneyStyle style_;
    int columns_ = 2;

    QStackedLayout* views_;
    QWidget* loading_;
    QLabel* loadingText_;
    QWidget* failed_;
    QLabel* failure_;
    QPushButton* failedClose_;
    QWidget* loaded_ = nullptr;
    QLabel* dueLabel_ = nullptr;
    QToolButton* headerClose_ = nullptr;
    QVBoxLayout* pane_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QGridLayout* methodGrid_ = nullptr;
    std::vector<QAbstractButton*> tiles_;
    QLabel* amountCaption_ = nullptr;
    QLabel* amount_ = nullptr;
    QWidget* chipRow_ = nullptr;
    QHBoxLayout* chipLayout_ = nullptr;
    std::vector<QAbstractButton*> chips_;
    QWidget* keypadSlot_ = nullptr;
    PriceKeyGrid* keypad_ = nullptr;
    QWidget* status_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* statusValue_ = nullptr;
    QLabel* printState_ = nullptr;
    ToggleSwitch* print_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* pay_ = nullptr;
    ProgressRing* payRing_ = nullptr;
};

// Shows the pay dialog over `context`'s window and gives the payment, or
// nothing when it was closed (or no window shows overlays). A tap beside it
// closes it only when it pays an existing order, not the pending submission.
QCoro::Task<std::optional<PaymentResult>> showPayDialog(state::Container& container, QWidget* context,
                                                        PayDialogOptions options);

}  // namespace tillora
