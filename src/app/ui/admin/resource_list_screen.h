#pragma once

#include <memory>

#include <QWidget>

#include "data/admin/resource_page.h"
#include "state/state.h"
#include "ui/admin/resource_def.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class ListFrame;
class Pager;
class ProgressRing;

// The page behind a generic back-office entry: the records of one resource,
// a page of the shared cache at a time, searched when the search is
// submitted (Enter), with a page bar when there is more than one page. A row
// opens its detail; the add button, where the resource can be written and
// the user may create it, opens the empty form. Works online only.
//
// The refresh button and F5 (the desktop's pull) reload only the page on
// screen; what is in view stays until the new result replaces it. The page
// state (page, search) lives as long as this widget: the shell builds a new
// one for each entry it shows, so another entry, or coming back, starts at
// page 1 with an empty search.
class ResourceListScreen : public QWidget {
    Q_OBJECT
public:
    ResourceListScreen(state::Container& container, ResourceDefRef resource, QWidget* parent = nullptr);
    ~ResourceListScreen() override;

    const ResourceDefRef& resource() const { return resource_; }
    // The page on screen.
    const ResourcePageKey& key() const { return key_; }

    QLineEdit* searchField() const { return search_; }
    QPushButton* addButton() const { return add_; }

    // What the refresh button, F5 and Retry do: the page on screen loads again.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class View { loading, failed, empty, rows };

    void submitSearch();
    void goToPage(qint64 page);
    void select(ResourcePageKey key);
    void showMember();
    void showRows(const std::shared_ptr<const Page<Json>>& page);
    void showFailure(std::exception_ptr error);
    void showPageBar(const Page<Json>* page);
    void showAddButton();
    void retranslateList();

    state::Container& container_;
    ResourceDefRef resource_;
    ResourcePageKey key_;
    state::Subscription member_;
    state::Subscription permissions_;
    // The page whose rows are drawn, so an unchanged value draws nothing anew.
    std::shared_ptr<const Page<Json>> drawn_;
    std::exception_ptr failure_;
    View view_ = View::loading;

    ListFrame* frame_;
    QLineEdit* search_;
    QStackedWidget* views_;
    ProgressRing* ring_;
    QLabel* failureText_;
    QPushButton* retry_;
    QLabel* emptyText_;
    Pager* pager_;
    QPushButton* add_;
};

}  // namespace tillora
