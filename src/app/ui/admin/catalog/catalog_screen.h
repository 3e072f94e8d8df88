#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/catalog/catalog_filter.h"
#include "data/local/products_table.h"
#include "data/notice.h"
#include "state/state.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace tillora {

class CatalogListView;
class ListHeader;
class ListMessage;
class OverlayHost;

// The back office's list of the restaurant's products, read from the till's
// local product table (so it works offline) and filtered while the user
// types: a search over name and SKU, the active flag and the sync state. A
// new product and an edit open the product editor; a delete asks the cloud
// and then runs a sync pass, whose pull takes the row out of the list. The
// filters live as long as the screen. Offered to everyone who can open it:
// the cloud decides, and a refusal comes back as that action's notice.
class CatalogScreen : public QWidget {
    Q_OBJECT
public:
    explicit CatalogScreen(state::Container& container, QWidget* parent = nullptr);
    ~CatalogScreen() override;

    const CatalogFilter& filter() const { return filter_; }
    void onQueryChanged(const QString& text);
    void clearQuery();
    void onStatusChanged(StatusFilter status);
    void onSyncChanged(std::optional<SyncStatus> sync);
    void _clearFilters();

    // The products the filters leave, in the table's order.
    std::vector<const Product*> shownProducts() const;
    bool isLoading() const { return body_ == Body::loading; }
    bool hasFailed() const { return body_ == Body::failed; }
    // An editor is on its way or open: a further tap opens nothing.
    bool isEditing() const { return editing_; }

    QLineEdit* searchField() const;
    QComboBox* statusDropdown() const { return status_; }
    QComboBox* syncDropdown() const { return sync_; }
    CatalogListView* list() const { return list_; }

    // What a tap on row `row` and its menu's entries do.
    void tapRow(int row);
    void openMenu(int row);
    void editRow(int row);
    void deleteRow(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Body { loading, failed, rows, empty };

    void showList();
    void refilter();
    void showRows();
    void showFailure();
    void edit(std::optional<Product> product);
    static QCoro::Task<> editOnce(QPointer<CatalogScreen> self, std::optional<Product> product);
    void retranslate();
    void fillDropdowns();

    state::Container& container_;
    state::Subscription products_;
    state::Subscription precision_;
    CatalogFilter filter_;
    Body body_ = Body::loading;
    bool editing_ = false;
    std::shared_ptr<const std::vector<Product>> all_;
    std::vector<int> kept_;
    std::exception_ptr failure_;

    ListHeader* header_;
    QComboBox* status_;
    QComboBox* sync_;
    QStackedWidget* body_view_;
    CatalogListView* list_;
    ListMessage* message_;
};

// Opens the product editor: for `product`, once the cloud has given the
// product (a failed fetch opens nothing and shows its red notice), else
// empty. Waits until the editor closes; its result is not used (the list
// follows the local table).
QCoro::Task<> _openEditor(QPointer<QWidget> context, state::WeakContainer container, std::optional<Product> product);

// Asks, then deletes `product` in the cloud and waits for a sync pass; a
// green notice "Deleted" or the failure's red one. Goes on only while
// `context` is still shown when the question is answered.
QCoro::Task<> _deleteProduct(QPointer<QWidget> context, state::WeakContainer container, Product product);

// One floating notice on `host`, in the colour of `tone`.
void _toast(OverlayHost* host, const QString& text, NoticeTone tone);

}  // namespace tillora
