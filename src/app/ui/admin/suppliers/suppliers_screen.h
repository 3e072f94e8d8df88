#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/suppliers/supplier_holders.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tillora {

class ErrorView;
class ListFrame;
class Pager;

namespace suppliers {

class OneOfViews;

// The suppliers of the restaurant, a page of 30 at a time, searched when the
// search is submitted (Enter). A row opens the supplier's page for a user
// who may see it; the add button, for one who may create suppliers, opens
// the empty form and reloads the list when the form closes, saved or not.
// Works online only. The refresh button and F5 load the page on screen
// again, keeping what is in view until the answer.
class SuppliersScreen : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersScreen(state::Container& container, QWidget* parent = nullptr);
    ~SuppliersScreen() override;

    const SupplierListQuery& query() const { return query_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* addButton() const { return add_; }
    QToolButton* refreshButton() const { return refresh_; }
    Pager* pager() const { return pager_; }
    ErrorView* errorView() const { return error_; }
    // The rows on screen, in order ("supplier_row.<i>").
    std::vector<QWidget*> rows() const;
    bool rowsTappable() const { return mayShow_; }

    enum class View { loading, failed, empty, rows };
    View view() const;

    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> openAddForm(state::WeakContainer container, QPointer<QWidget> context);
    void submitSearch();
    void select(SupplierListQuery query);
    void showMember();
    void showRows(const std::shared_ptr<const Page<Json>>& page);
    void showPermissions();
    void retranslate();

    state::Container& container_;
    SupplierListQuery query_;
    state::Subscription member_;
    state::Subscription permissions_;
    std::shared_ptr<const Page<Json>> drawn_;
    bool mayShow_ = false;

    ListFrame* frame_;
    QLineEdit* search_;
    QToolButton* refresh_;
    OneOfViews* views_;
    ErrorView* error_;
    QLabel* emptyText_;
    Pager* pager_;
    QPushButton* add_;
};

}  // namespace suppliers

}  // namespace tillora
