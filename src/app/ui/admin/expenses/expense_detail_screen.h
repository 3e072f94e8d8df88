#pragma once

#include <exception>
#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/widgets/page_overlay.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tillora {
class ErrorView;
class ProgressRing;
}  // namespace tillora

namespace tillora::expenses {

// The page of one expense: its payment state and figures, its facts and
// the payments made so far, and, for a user who may, "Record payment"
// while something is due. It shows the list's row at once and the full
// record as soon as it arrives. The refresh button and F5 load it again.
//
// Only the newest load is shown: a reply is applied only when no later load
// has started and no payment has been recorded since it started, so a slow
// reply never overwrites a newer one or the figures of a payment.
class ExpenseDetailScreen : public PageOverlay {
    Q_OBJECT
public:
    ExpenseDetailScreen(state::Container& container, qint64 id, std::optional<Json> expense = std::nullopt,
        QWidget* parent = nullptr);
    ~ExpenseDetailScreen() override;

    const std::optional<Json>& expense() const { return expense_; }
    bool isLoaded() const { return loaded_; }
    bool isLoading() const { return loading_; }
    // Whether the user may record payments (false while the rights load).
    bool mayRecordPayment() const;
    QPushButton* recordButton() const { return record_; }

    // _load: GET the expense again.
    void load();
    // Opens the record-payment dialog for the expense on screen.
    QCoro::Task<> recordPayment();

protected:
    QString titleText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runLoad(QPointer<ExpenseDetailScreen> self);
    static QCoro::Task<> runRecordPayment(QPointer<ExpenseDetailScreen> self);
    bool isShown() const { return !isFinished(); }

    void redraw();
    void drawExpense(const Json& expense);
    QWidget* header(const Json& expense);
    QWidget* facts(const Json& expense);
    QWidget* payments(const Json& expense);
    void showRecordButton();

    state::Container& container_;
    qint64 id_;
    std::optional<Json> expense_;
    bool loaded_ = false;
    bool loading_ = false;
    std::exception_ptr loadError_;
    // Loads started, and payments recorded, so far: a load's reply is
    // applied only while both are as they were when it started.
    quint64 loads_ = 0;
    quint64 payments_ = 0;
    bool recording_ = false;
    state::Subscription permissions_;

    QToolButton* refresh_;
    QStackedWidget* stack_;
    ProgressRing* ring_;
    ErrorView* errorView_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QWidget* bottomBar_;
    QPushButton* record_;
};

// Opens the page on the overlay host that holds `context`.
QCoro::Task<> openExpenseDetail(state::Container& container, QWidget* context, qint64 id,
    std::optional<Json> expense = std::nullopt);

}  // namespace tillora::expenses
