/*
 * Shows the products of the local table as a filterable list and starts adding, editing and
 * deleting them. The product provider drives showList, which keeps the delivered list in all_;
 * refilter turns all_ and filter_ into the places in kept_, and showRows hands both to the list
 * model. body_ records which of four states is on screen and has to agree with the page chosen in
 * body_view_. Edits and deletes run as detached coroutines that can outlive the screen, so they
 * hold guarded pointers. They do not touch all_ themselves: a changed list comes back through the
 * provider.
 */
#include "ui/admin/catalog/catalog_screen.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/catalog/product_api.h"
#include "data/pos/currency_precision.h"
#include "data/remote/api_exception.h"
#include "data/remote/failure_text.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/sync_controller.h"
#include "ui/admin/catalog/catalog_list.h"
#include "ui/admin/list_header.h"
#include "ui/admin/list_message.h"
#include "ui/admin/product/product_form_dialog.h"
#include "ui/admin/row_menu.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kSkeletonRows = 8;
constexpr int kFilterHeight = 48;

}  // namespace

// The child widgets are made without a parent and get one when they join a layout or body_view_,
// which makes Qt delete them with the screen. retranslate and showList run last, once the
// drop-downs, the pages and the subscriptions are in place.
CatalogScreen::CatalogScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      header_(new ListHeader(QStringLiteral("catalog"))),
      status_(new QComboBox),
      sync_(new QComboBox),
      body_view_(new QStackedWidget),
      list_(new CatalogListView),
      message_(new ListMessage(QStringLiteral("catalog_message")))
{
    setObjectName(QStringLiteral("catalog_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    // Without this attribute Qt does not paint a style sheet background on a plain QWidget
    // subclass.
    setAttribute(Qt::WA_StyledBackground);

    // The header: the add button, offered to all; the search and the two
    // drop-downs, each 48 high.
    connect(header_->addButton(), &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    QLineEdit* search = header_->search();
    search->setMinimumHeight(kFilterHeight);
    connect(header_->clearAction(), &QAction::triggered, this, &CatalogScreen::clearQuery);
    // textEdited reports typing only, not changes made by code, so whoever clears the field must
    // update the filter as well.
    connect(search, &QLineEdit::textEdited, this, &CatalogScreen::onQueryChanged);
    status_->setObjectName(QStringLiteral("catalog_status"));
    sync_->setObjectName(QStringLiteral("catalog_sync"));
    for (QComboBox* dropdown : {status_, sync_}) {
        dropdown->setMinimumHeight(kFilterHeight);
        // The width follows the eight characters set below and not the longest entry, so a longer
        // translation does not widen the header.
        dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        dropdown->setMinimumContentsLength(8);
        dropdown->setCursor(Qt::PointingHandCursor);
        header_->searchRow()->addWidget(dropdown, 1);
    }
    // activated fires only for the user's own choice. The setCurrentIndex calls in fillDropdowns
    // and _clearFilters therefore do not filter again. The first entry carries no data, so its
    // invalid QVariant means all.
    connect(status_, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = status_->itemData(index);
        onStatusChanged(chosen.isValid() ? StatusFilter(chosen.toInt()) : StatusFilter::all);
    });
    connect(sync_, &QComboBox::activated, this, [this](int index) {
        const QVariant chosen = sync_->itemData(index);
        onSyncChanged(chosen.isValid() ? std::optional<SyncStatus>(SyncStatus(chosen.toInt())) : std::nullopt);
    });

    // The centred message: nothing found, nothing yet, or the failure.
    connect(message_->action(), &QPushButton::clicked, this, [this] {
        // The one button has two meanings, and this test must stay the same as the one in showRows
        // that picks its label.
        if (filter_.isFiltered())
            _clearFilters();
        else
            edit(std::nullopt);
    });

    // The order fixes the page numbers used below: 0 is the list, also for the placeholder rows,
    // and 1 is the message.
    body_view_->addWidget(list_);
    body_view_->addWidget(message_);
    connect(list_->rowDelegate(), &ProductRowDelegate::tapped, this, &CatalogScreen::tapRow);
    connect(list_->rowDelegate(), &ProductRowDelegate::menuRequested, this, [this](int row, QRect) { openMenu(row); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(makeDivider());
    layout->addWidget(body_view_, 1);

    // The delegate merely stores the precision, so a later change also needs the viewport
    // repainted before the prices look different.
    list_->rowDelegate()->setPrecision(container_.read(currencyPrecisionProvider));
    precision_ = container_.listen(currencyPrecisionProvider, [this](const int*, const int& precision) {
        list_->rowDelegate()->setPrecision(precision);
        list_->viewport()->update();
    });
    // A failed query is shown here, not logged.
    products_ = container_.listen(
        productListProvider, [this](const auto*, const auto&) { showList(); }, false,
        [this](std::exception_ptr) { showList(); });
    retranslate();
    showList();
}

CatalogScreen::~CatalogScreen() = default;

QLineEdit* CatalogScreen::searchField() const
{
    return header_->search();
}

void CatalogScreen::onQueryChanged(const QString& text)
{
    filter_.query = text;
    header_->clearAction()->setVisible(!filter_.query.isEmpty());
    refilter();
}

// Clearing the field by code sends no textEdited, so the handler is called by hand with an empty
// text.
void CatalogScreen::clearQuery()
{
    header_->search()->clear();
    onQueryChanged(QString());
}

void CatalogScreen::onStatusChanged(StatusFilter status)
{
    filter_.status = status;
    refilter();
}

void CatalogScreen::onSyncChanged(std::optional<SyncStatus> sync)
{
    filter_.sync = sync;
    refilter();
}

// Resets the field, the filter and both drop-downs together, then filters once. Going through the
// separate handlers would filter once for each of them.
void CatalogScreen::_clearFilters()
{
    header_->search()->clear();
    filter_ = CatalogFilter();
    header_->clearAction()->setVisible(false);
    status_->setCurrentIndex(0);
    sync_->setCurrentIndex(0);
    refilter();
}

// The pointers lead into the list held by all_ and are good only as long as that list is. With
// three products and kept_ holding 0 and 2, the result points at the first and the third.
std::vector<const Product*> CatalogScreen::shownProducts() const
{
    std::vector<const Product*> shown;
    // kept_ can still hold places from an earlier list while loading, when all_ is null, so the
    // state is tested before either is used.
    if (body_ != Body::rows)
        return shown;
    shown.reserve(kept_.size());
    for (const int place : kept_)
        shown.push_back(&(*all_)[size_t(place)]);
    return shown;
}

// Maps the provider's state to a body. An error is tested first and so wins over a value; with
// neither, the placeholder rows appear.
void CatalogScreen::showList()
{
    const state::AsyncValue<std::vector<Product>> value = container_.read(productListProvider);
    if (value.isError()) {
        failure_ = value.error();
        // With no list held, refilter does nothing, so typing cannot replace the failure message
        // with rows.
        all_.reset();
        showFailure();
    } else if (value.hasValue()) {
        all_ = value.sharedValue();
        refilter();
    } else {
        body_ = Body::loading;
        all_.reset();
        header_->count()->hide();
        list_->rows()->setPlaceholders(kSkeletonRows);
        body_view_->setCurrentIndex(0);
    }
}

void CatalogScreen::refilter()
{
    // While loading or after a failure the new filter just waits in filter_; showList applies it
    // when a list arrives.
    if (!all_)
        return;
    kept_ = applyCatalogFilter(*all_, filter_);
    showRows();
}

// Puts all_ and kept_ on screen without filtering again, which is why a language change can call
// it directly. An empty kept_ leads to the message page.
void CatalogScreen::showRows()
{
    const AppLocalizations l10n = l10nOf(this);
    // The model works out its shown names per language, so it gets the language along with the
    // list.
    list_->rows()->setLanguage(l10n);
    list_->rows()->setProducts(all_, kept_);
    header_->count()->setText(QString::number(kept_.size()) + u' ' + l10n.t(QStringLiteral("products")));
    header_->count()->show();
    if (!kept_.empty()) {
        body_ = Body::rows;
        body_view_->setCurrentIndex(0);
        return;
    }
    body_ = Body::empty;
    body_view_->setCurrentIndex(1);
    // An empty result under a filter offers to clear it; an empty table without one offers to add
    // a product.
    if (filter_.isFiltered()) {
        message_->showMessage(glyphs::searchOff, l10n.t(QStringLiteral("No products found")),
                              l10n.t(QStringLiteral("Try a different name, or change the filters")));
        message_->setAction(l10n.t(QStringLiteral("Clear filters")), glyphs::filterAltOff, false);
    } else {
        message_->showMessage(glyphs::inventory2, l10n.t(QStringLiteral("no_products")),
                              l10n.t(QStringLiteral("Start by adding your first product")));
        message_->setAction(l10n.t(QStringLiteral("add_product")), glyphs::add, true);
    }
}

void CatalogScreen::showFailure()
{
    body_ = Body::failed;
    kept_.clear();
    header_->count()->hide();
    // Hands the model a null list, so that it gives up its share of the old one as all_ has done.
    list_->rows()->setProducts(nullptr, {});
    body_view_->setCurrentIndex(1);
    message_->showMessage(glyphs::errorOutline, l10nOf(this).t(QStringLiteral("Could not load products")),
                          failureText(failure_, QString()));
    message_->hideAction();
}

void CatalogScreen::tapRow(int row)
{
    editRow(row);
}

void CatalogScreen::editRow(int row)
{
    // A row without a product, such as a placeholder, gives null and the tap does nothing.
    if (const Product* product = list_->rows()->product(row))
        edit(*product);
}

void CatalogScreen::deleteRow(int row)
{
    // The product is passed by value, so the coroutine keeps its own copy while the list may be
    // replaced.
    if (const Product* product = list_->rows()->product(row))
        runDetached(_deleteProduct(this, container_.weak(), *product), QStringLiteral("catalog:delete"));
}

void CatalogScreen::openMenu(int row)
{
    const Product* product = list_->rows()->product(row);
    if (!product)
        return;
    // The entries act on this product, even when the list changes meanwhile.
    const Product chosen = *product;
    auto* menu = new RowMenu(QStringLiteral("catalog_menu"), true, true, this);
    connect(menu, &RowMenu::editChosen, this, [this, chosen] { edit(chosen); });
    connect(menu, &RowMenu::deleteChosen, this, [this, chosen] {
        runDetached(_deleteProduct(this, container_.weak(), chosen), QStringLiteral("catalog:delete"));
    });
    // partsOf answers in viewport coordinates, so the viewport is passed as the widget they belong
    // to.
    menu->popUpAt(list_->viewport(), list_->partsOf(row).menu);
}

void CatalogScreen::edit(std::optional<Product> product)
{
    runDetached(editOnce(this, std::move(product)), QStringLiteral("catalog:edit"));
}

// Static with a guarded pointer, because the screen can be destroyed while the editor is open.
// editing_ is set before the first wait, so a second tap already finds it true.
QCoro::Task<> CatalogScreen::editOnce(QPointer<CatalogScreen> self, std::optional<Product> product)
{
    // A second tap while the first one's editor is on its way opens nothing more.
    if (!self || self->editing_)
        co_return;
    self->editing_ = true;
    QCoro::Task<> editing = _openEditor(self.data(), self->container_.weak(), std::move(product));
    co_await std::move(editing);
    if (self)
        self->editing_ = false;
}

void CatalogScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslate();
        list_->rowDelegate()->forgetBadges();
        // The message texts, the count and the names are translated, so the current body is built
        // again. While loading there is nothing to rebuild except the header texts.
        if (body_ == Body::failed)
            showFailure();
        else if (all_)
            showRows();
        list_->viewport()->update();
    }
}

// Refills both drop-downs in the current language and keeps the choice by position, so the order
// of the entries must not depend on the language.
void CatalogScreen::fillDropdowns()
{
    const AppLocalizations l10n = l10nOf(this);
    // A drop-down that has not been filled yet reports index -1, which becomes 0, the entry for
    // all. A chosen index 2 stays 2. It is read before clear, which would lose it.
    const int status = std::max(0, status_->currentIndex());
    status_->clear();
    status_->addItem(l10n.t(QStringLiteral("All statuses")));
    status_->addItem(l10n.t(QStringLiteral("active")), int(StatusFilter::active));
    status_->addItem(l10n.t(QStringLiteral("Inactive")), int(StatusFilter::inactive));
    status_->setCurrentIndex(status);
    const int sync = std::max(0, sync_->currentIndex());
    sync_->clear();
    sync_->addItem(l10n.t(QStringLiteral("All sync states")));
    sync_->addItem(l10n.t(QStringLiteral("synced")), int(SyncStatus::synced));
    sync_->addItem(l10n.t(QStringLiteral("pending")), int(SyncStatus::pendingPush));
    sync_->addItem(l10n.t(QStringLiteral("conflict")), int(SyncStatus::conflict));
    sync_->setCurrentIndex(sync);
}

void CatalogScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    header_->title()->setText(l10n.t(QStringLiteral("Products")));
    header_->subtitle()->setText(l10n.t(QStringLiteral("Manage products and prices")));
    header_->addButton()->setText(l10n.t(QStringLiteral("add_product")));
    header_->search()->setPlaceholderText(l10n.t(QStringLiteral("Search for a product...")));
    header_->clearAction()->setToolTip(l10n.t(QStringLiteral("Clear")));
    header_->clearAction()->setText(l10n.t(QStringLiteral("Clear")));
    fillDropdowns();
}

// Callers pass a guarded pointer that may have become null while they waited; then no notice is
// shown.
void _toast(OverlayHost* host, const QString& text, NoticeTone tone)
{
    if (host)
        host->notices()->showNotice({.text = text, .tone = tone});
}

QCoro::Task<> _openEditor(QPointer<QWidget> context, state::WeakContainer container, std::optional<Product> product)
{
    if (!context || !container)
        co_return;
    std::optional<ApiId> id;
    std::optional<Json> fetched;
    if (product) {
        // An existing product is never edited from an empty form: read it first.
        id = ApiId(cloudProductId(*product));
        // Looked up before the request, while the context is known to exist.
        const QPointer<OverlayHost> host = overlayHostFor(context);
        std::optional<QString> failure;
        try {
            const std::shared_ptr<ProductApi> api = container->read(productApiProvider);
            QCoro::Task<Json> reading = api->show(*id);
            fetched = co_await std::move(reading);
        } catch (const ApiException&) {
            // std::current_exception gives the exception only inside the handler, so the text is
            // made here and shown afterwards.
            failure = failureText(std::current_exception(), QString());
        }
        if (failure) {
            // A user who has left the screen is not told about an editor that did not open.
            if (context && context->isVisible())
                _toast(host, *failure, NoticeTone::error);
            co_return;
        }
    }
    // The fetch may have taken a while, so everything is tested again; a screen now hidden gets no
    // editor. For a new product, id and fetched are both still empty here.
    if (!context || !context->isVisible() || !container)
        co_return;
    // Its result is not needed: the editor's own sync pass brings the change into the list.
    QCoro::Task<bool> editing = openProductForm(*container, context, std::move(id), std::move(fetched));
    co_await std::move(editing);
}

QCoro::Task<> _deleteProduct(QPointer<QWidget> context, state::WeakContainer container, Product product)
{
    if (!context || !container)
        co_return;
    // The notices go where they would have gone when the delete began.
    const QPointer<OverlayHost> host = overlayHostFor(context);
    if (!host)
        co_return;
    // Taken before the question, as the closing notice needs it when the context may already be
    // gone.
    const AppLocalizations l10n = l10nOf(context);
    ConfirmTexts question{
        .title = l10n.t(QStringLiteral("delete_product")),
        .message = l10n.t(QStringLiteral("delete_product_confirm")),
        .cancel = l10n.t(QStringLiteral("cancel")),
        .confirm = l10n.t(QStringLiteral("delete")),
        .objectName = QStringLiteral("catalog_delete_dialog"),
        .destructive = true,
    };
    QCoro::Task<bool> asking = tillora::confirm(*host, std::move(question));
    const bool yes = co_await std::move(asking);
    // The last point at which leaving the screen stops the delete. After this the context is not
    // looked at again, and the outcome is shown on host.
    if (!yes || !context || !context->isVisible() || !container)
        co_return;
    std::optional<QString> failure;
    // One block covers the request and the sync pass, so the green notice appears only when both
    // ended without an exception.
    try {
        const std::shared_ptr<ProductApi> api = container->read(productApiProvider);
        QCoro::Task<Json> deleting = api->destroy(ApiId(cloudProductId(product)));
        co_await std::move(deleting);
        // The pull of this pass marks the row deleted, which takes it out of the list.
        const auto sync = container->notifier(syncControllerProvider);
        QCoro::Task<> syncing = sync->syncNow();
        co_await std::move(syncing);
    } catch (const std::exception&) {
        failure = failureText(std::current_exception(), QString());
    }
    if (failure)
        _toast(host, *failure, NoticeTone::error);
    else
        _toast(host, l10n.t(QStringLiteral("deleted")), NoticeTone::success);
}

}  // namespace tillora
