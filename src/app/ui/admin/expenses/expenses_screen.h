#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "data/expenses/expense_page.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tillora {
class ErrorView;
class ListFrame;
class Pager;
class ProgressRing;
class TiloPill;
}  // namespace tillora

namespace tillora::expenses {

// The back office's expenses: a page of 30 at a time, searched when the
// search is submitted (Enter), filtered by payment status, with what is
// still owed on the page in a red banner. A row opens the expense; "Add
// expense" (for a user who may create expenses) opens the form. Works
// online only. The refresh button and F5 reload the page on screen; what is
// in view stays until the new page replaces it. The page, search and filter
// live as long as the widget.
class ExpensesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesScreen(state::Container& container, QWidget* parent = nullptr);
    ~ExpensesScreen() override;

    // The page on screen.
    const ExpensesPageKey& key() const { return key_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* addButton() const { return add_; }
    Pager* pager() const { return pager_; }

    // The refresh button, F5 and Retry: the page on screen loads again.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class View { loading, failed, empty, rows };

    void submitSearch();
    void filter(std::optional<QString> status);
    void goToPage(qint64 page);
    void select(ExpensesPageKey key);
    void showMember();
    void showRows(const std::shared_ptr<const Page<Json>>& page);
    QWidget* banner(const Page<Json>& page);
    QWidget* row(const Json& expense, int index);
    void showAddButton();
    void retranslateList();

    state::Container& container_;
    ExpensesPageKey key_;
    state::Subscription member_;
    state::Subscription permissions_;
    std::shared_ptr<const Page<Json>> drawn_;
    View view_ = View::loading;

    ListFrame* frame_;
    QLineEdit* search_;
    QToolButton* refresh_;
    std::vector<std::pair<std::optional<QString>, TiloPill*>> filters_;
    QStackedWidget* views_;
    ProgressRing* ring_;
    ErrorView* errorView_;
    QLabel* emptyText_;
    Pager* pager_;
    QPushButton* add_;
};

}  // namespace tillora::expenses
