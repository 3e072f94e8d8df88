#pragma once

#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "data/suppliers/supplier_holders.h"
#include "json/json.h"
#include "state/state.h"
#include "ui/widgets/page_overlay.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class ErrorView;
class Pager;
class ProgressRing;
class TiloPill;

namespace suppliers {

class OneOfViews;
class SummaryGrid;
class TransactionCard;

// The page of one supplier: who it is, the summary of the restaurant's
// dealings with it, and its purchases, filtered by payment status and paged,
// each with "Record payment" for a user who may. Edit and delete as the
// rights allow. It shows the supplier's loaded detail, else the row it was
// opened with; a reload keeps what is in view until its answer. The refresh
// button and F5 load the detail and the purchases on screen again.
//
// A laid-over page (OverlayHost::showPage) that ends without a result.
class SupplierDetailScreen : public PageOverlay {
    Q_OBJECT
public:
    SupplierDetailScreen(state::Container& container, qint64 supplierId, Json row, QWidget* parent = nullptr);
    ~SupplierDetailScreen() override;

    // The supplier shown: the detail once loaded, else the listed row.
    const Json& supplier() const;
    const SupplierTransactionsQuery& query() const { return query_; }

    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* refreshButton() const { return refresh_; }
    SummaryGrid* summaryGrid() const { return summary_; }
    // The filter chips, in order: All, Unpaid, Partially paid, Paid.
    TiloPill* filterChip(int index) const;
    Pager* pager() const { return pager_; }
    std::vector<TransactionCard*> cards() const;
    // What the summary place and the purchases show now.
    enum class Summary { loading, tiles, failed };
    enum class Section { loading, failed, empty, cards };
    Summary summaryState() const;
    Section sectionState() const;

    // What the filter chips do: the filter, and back to page 1.
    void chooseFilter(std::optional<QString> paymentStatus);
    void refresh();
    QCoro::Task<> edit();
    QCoro::Task<> confirmDelete();
    QCoro::Task<> recordPayment(Json transaction);

protected:
    QString titleText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runEdit(QPointer<SupplierDetailScreen> self);
    static QCoro::Task<> runDelete(QPointer<SupplierDetailScreen> self);
    static QCoro::Task<> runPayment(QPointer<SupplierDetailScreen> self, Json transaction);
    bool isShown() const { return !isFinished(); }

    void selectTransactions(SupplierTransactionsQuery query);
    void showDetail();
    void showIdentity();
    void showSummary();
    void showTransactions();
    void showCards(const Page<Json>& page);
    void showPermissions();
    void buildFilters();
    void retranslateDetail();

    state::Container& container_;
    const qint64 id_;
    Json row_;
    std::optional<Json> loaded_;  // the last detail that arrived
    std::exception_ptr detailFailure_;
    SupplierTransactionsQuery query_;
    std::shared_ptr<const Page<Json>> drawn_;
    bool mayPay_ = false;
    bool paying_ = false;

    state::Subscription detail_;
    state::Subscription transactions_;
    state::Subscription permissions_;

    QToolButton* refresh_;
    QToolButton* edit_;
    QToolButton* delete_;
    QLabel* badge_ = nullptr;
    QLabel* name_ = nullptr;
    QVBoxLayout* identityLines_ = nullptr;
    OneOfViews* summaryPlace_ = nullptr;
    SummaryGrid* summary_ = nullptr;
    QLabel* summaryFailure_ = nullptr;
    QLabel* heading_ = nullptr;
    QWidget* filters_ = nullptr;
    std::vector<TiloPill*> chips_;
    OneOfViews* section_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QVBoxLayout* cardList_ = nullptr;
    Pager* pager_ = nullptr;
};

// Opens the page of the supplier `row` on the host that holds `context`;
// completes when the page has closed.
QCoro::Task<> openSupplierDetail(state::Container& container, QWidget* context, Json row);

}  // namespace suppliers

}  // namespace tillora
