#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/admin/category_tree.h"
#include "state/state.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tillora {

class CategoryGridView;
class ListHeader;
class ListMessage;

// The menu's categories as a grid of cards, each with its name, its English
// name where the language is another, its parent and how many subcategories
// it has. Searched while typing; added, edited and deleted as the user's
// rights allow. Works online only.
//
// A reload keeps the cards in view until the new list has arrived; only the
// first load (or one after a failure) shows the placeholder tiles.
class CategoriesScreen : public QWidget {
    Q_OBJECT
public:
    explicit CategoriesScreen(state::Container& container, QWidget* parent = nullptr);
    ~CategoriesScreen() override;

    // The search as typed, and what its field does.
    const QString& query() const { return query_; }
    void onQueryChanged(const QString& text);
    void clearQuery();

    // The cards the search leaves, in the list's order.
    const std::vector<const Category*>& shownCards() const { return shown_; }

    QLineEdit* searchField() const;
    QPushButton* addButton() const;
    CategoryGridView* grid() const { return grid_; }
    // What a tap and the menu do for the card in place `row` of the grid.
    void tapCard(int row);
    void openMenu(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Body { loading, failed, cards, empty };

    // Opens the form for `category` (none: a new one), one at a time.
    void edit(std::optional<Json> category);
    static QCoro::Task<> editOnce(QPointer<CategoriesScreen> self, std::optional<Json> category);
    void showTree();
    void rebuildCards();
    void showCards();
    void showFailure();
    void showPermissions();
    void retranslate();

    state::Container& container_;
    state::Subscription tree_;
    state::Subscription permissions_;
    QString query_;
    Body body_ = Body::loading;
    bool mayCreate_ = false;
    bool mayEdit_ = false;
    bool mayDestroy_ = false;
    bool editing_ = false;
    // The list the cards were built from, so an unchanged one builds nothing.
    std::shared_ptr<const std::vector<Json>> built_;
    std::vector<Category> cards_;
    std::vector<const Category*> shown_;
    std::exception_ptr failure_;

    ListHeader* header_;
    QStackedWidget* body_view_;
    CategoryGridView* grid_;
    ListMessage* message_;
};

// Opens the category form for `category` (fetched again with every
// translation first, laid over the listed object), or an empty one without;
// the list loads again when the form closes, whatever its result.
QCoro::Task<> _openEditor(QPointer<QWidget> context, state::WeakContainer container, std::optional<Json> category);

// Asks, deletes `category` and reloads the categories, every generic list
// and the dashboard counters. Goes on when `context` is left meanwhile; its
// notices go to the host in place when the delete began.
QCoro::Task<> _confirmDelete(QPointer<QWidget> context, state::WeakContainer container, Category category);

}  // namespace tillora
