#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "data/expenses/expense_form_meta.h"
#include "ui/admin/expenses/expense_draft.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/page_overlay.h"
#include "ui/widgets/unsaved_changes_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tillora {
class DateField;
class ErrorView;
class ProgressRing;
class TiloPill;
}  // namespace tillora

namespace tillora::expenses {

class PaymentSourceField;

// The page on which a manager records a new expense: amount and tax, what
// it was for, its dates, how it is paid and, once money has changed hands,
// where it came from. The choice lists come from the form meta; the checks
// run on "Create" (all at once), and the cloud's refusal of a field shows
// under its input. Going back with unsaved input asks first.
//
// A laid-over page (OverlayHost::showPage) that ends with true after the
// expense was created, and without a result otherwise.
class ExpenseFormScreen : public PageOverlay {
    Q_OBJECT
public:
    explicit ExpenseFormScreen(state::Container& container, QWidget* parent = nullptr);
    ~ExpenseFormScreen() override;

    // The form is drawn (the meta has arrived).
    bool isDrawn() const { return drawn_; }
    const ExpenseDraft& draft() const { return draft_; }
    Json payload() const { return _payload(draft_); }
    bool isDirty() const;
    bool isSaving() const { return saving_; }
    bool isLeaving() const { return leave_.isOpen(); }
    // The general error as shown; empty when none.
    QString errorText() const;

    QCoro::Task<> submit();
    void requestBack() override;

protected:
    QString titleText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runSubmit(QPointer<ExpenseFormScreen> self);
    bool isShown() const { return !isFinished(); }

    void showMeta();
    void drawForm(const Json& meta);
    QComboBox* metaDropdown(const Json& meta, const char* key, const char* name, std::optional<QString>* field);
    void setStatus(const QString& status);
    void refresh();
    void setSaving(bool saving);
    void retranslateForm();

    state::Container& container_;
    state::Subscription meta_;
    ExpenseDraft draft_;
    ExpenseErrors errors_;
    std::optional<QString> generalError_;
    bool drawn_ = false;
    bool saving_ = false;
    std::string pristine_;
    LeaveQuestion leave_;

    QStackedWidget* body_;
    ProgressRing* ring_;
    ErrorView* errorView_;
    QVBoxLayout* column_ = nullptr;
    struct Caption {
        QLabel* label;
        QString text;
        bool optional;
    };
    std::vector<Caption> captions_;
    QLineEdit* amount_ = nullptr;
    QLabel* amountError_ = nullptr;
    QLineEdit* tax_ = nullptr;
    QLabel* total_ = nullptr;
    std::vector<QComboBox*> dropdowns_;
    DateField* expenseDate_ = nullptr;
    DateField* dueDate_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* statusHeading_ = nullptr;
    std::vector<std::pair<Choice, TiloPill*>> statusChips_;
    QWidget* paidArea_ = nullptr;
    QLineEdit* paidAmount_ = nullptr;
    QLabel* paidAmountError_ = nullptr;
    PaymentSourceField* source_ = nullptr;
    QLabel* generalLabel_ = nullptr;
    BusyButton* submit_ = nullptr;
};

// Opens the form on the overlay host that holds `context`; true when an
// expense was created.
QCoro::Task<bool> openExpenseForm(state::Container& container, QWidget* context);

}  // namespace tillora::expenses
