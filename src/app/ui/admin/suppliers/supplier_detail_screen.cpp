/*
 * Shows one supplier: identity, summary, and its purchases by payment status and page, with
 * editing, deletion and paying a purchase. Data comes from container providers; the listeners call
 * the show methods, which read the current value again and redraw, so a user action mostly just
 * changes query_ or invalidates a provider. Until the detail has loaded, the row handed in by the
 * caller stands in for it. drawn_ remembers which page the cards were built from and must be reset
 * whenever they have to be rebuilt from the same data. Edit, delete and pay run as static
 * coroutines on a QPointer, because the screen can close while they wait.
 */
#include "ui/admin/suppliers/supplier_detail_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/admin/resource_page.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "data/user_permissions.h"
#include "data/suppliers/supplier_money.h"
#include "ui/admin/confirm_destroy.h"
#include "ui/admin/error_view.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/pager.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/suppliers/one_of_views.h"
#include "ui/admin/suppliers/purchase_payment_dialog.h"
#include "ui/admin/suppliers/supplier_status.h"
#include "ui/admin/suppliers/supplier_summary.h"
#include "ui/admin/suppliers/transaction_card.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora::suppliers {

namespace {

const QString kSuppliers = QStringLiteral("suppliers");
constexpr int kErrorBoxHeight = 260;

// The filter chips: label and payment status (none: all).
struct Filter {
    const char* label;
    const char* status;
};
constexpr Filter kFilters[] = {
    {"All", nullptr}, {"Unpaid", "unpaid"}, {"Partially paid", "partially_paid"}, {"Paid", "paid"}};

QString nameOf(const Json& supplier)
{
    return shownText(jsonMember(supplier, "name"));
}

// Empties a layout for rebuilding. takeAt(0) detaches an item first, then its widget is deleted at
// once. A nested layout is emptied by recursion and is itself the item, so the last delete frees
// it too; a stretch has neither widget nor layout and only needs that delete. Pointers kept
// elsewhere to the deleted widgets must be dropped by the caller, as buildFilters does with
// chips_.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

}  // namespace

// Builds the widgets from top to bottom and only then starts listening, since the show methods use
// nearly all of them. Texts that depend on the language are left empty here and filled by the
// retranslate and show methods, so a language change can run those again.
SupplierDetailScreen::SupplierDetailScreen(state::Container& container, qint64 supplierId, Json row, QWidget* parent)
    : PageOverlay(QStringLiteral("Supplier"), new QScrollArea, parent),
      container_(container),
      id_(supplierId),
      row_(std::move(row)),
      query_{.page = 1, .paymentStatus = std::nullopt, .supplierId = supplierId},
      refresh_(barIconButton(QStringLiteral("supplier_refresh"), glyphs::refresh)),
      edit_(barIconButton(QStringLiteral("supplier_edit"), glyphs::edit)),
      delete_(barIconButton(QStringLiteral("supplier_delete"), glyphs::deleteOutline))
{
    setObjectName(QStringLiteral("supplier_detail"));
    addBarAction(refresh_);
    addBarAction(edit_);
    addBarAction(delete_);
    connect(refresh_, &QToolButton::clicked, this, &SupplierDetailScreen::refresh);
    connect(edit_, &QToolButton::clicked, this, [this] { runDetached(edit(), QStringLiteral("supplier:edit")); });
    connect(delete_, &QToolButton::clicked, this,
            [this] { runDetached(confirmDelete(), QStringLiteral("supplier:delete")); });
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is in this screen or one of its children, so it doesn't refresh
    // from elsewhere in the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &SupplierDetailScreen::refresh);

    // The cast holds because the base was constructed with a QScrollArea as its content.
    auto* scroll = static_cast<QScrollArea*>(content());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("supplier_body"));
    body->setProperty("tilloraRole", QStringLiteral("page"));
    body->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(12);
    scroll->setWidget(body);

    // 1. Who the supplier is.
    auto* identity = new QFrame;
    identity->setObjectName(QStringLiteral("supplier_identity"));
    identity->setProperty("tilloraRole", QStringLiteral("card"));
    identity->setAttribute(Qt::WA_StyledBackground);
    auto* identityLayout = new QVBoxLayout(identity);
    identityLayout->setContentsMargins(18, 16, 18, 16);
    identityLayout->setSpacing(10);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(14);
    badge_ = glyphLabel(glyphs::localShipping, 26, colors::color(colors::primary));
    badge_->setFixedSize(48, 48);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 24px;")
                              .arg(colors::color(colors::primaryContainer).name()));
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("supplier_name"));
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 22, .weight = 600}).applyTo(name_);
    nameRow->addWidget(badge_);
    nameRow->addWidget(name_, 1);
    identityLayout->addLayout(nameRow);
    identityLines_ = new QVBoxLayout;
    identityLines_->setSpacing(4);
    identityLayout->addLayout(identityLines_);
    column->addWidget(identity);

    // 2. The summary, or what stands in its place.
    summaryPlace_ = new OneOfViews;
    summaryPlace_->setObjectName(QStringLiteral("supplier_summary_place"));
    auto* ring = new ProgressRing(colors::color(colors::primary), 28, 3.0);
    ring->setObjectName(QStringLiteral("supplier_summary_loading"));
    summaryPlace_->add(centredRing(ring));
    summary_ = new SummaryGrid;
    summaryPlace_->add(summary_);
    auto* failed = new QWidget;
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(0, 16, 0, 16);
    failedLayout->setSpacing(8);
    summaryFailure_ = new QLabel;
    summaryFailure_->setObjectName(QStringLiteral("supplier_summary_error"));
    summaryFailure_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(summaryFailure_);
    auto* retry = new QPushButton;
    retry->setObjectName(QStringLiteral("supplier_summary_retry"));
    retry->setProperty("variant", QStringLiteral("text"));
    // Only the detail is loaded again; the list of purchases has a provider and a retry of its
    // own.
    connect(retry, &QPushButton::clicked, this, [this] { container_.invalidate(supplierDetailProvider(id_)); });
    failedLayout->addWidget(summaryFailure_);
    failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
    summaryPlace_->add(failed);
    column->addWidget(summaryPlace_);

    // 3, 4. The heading and the filters, sideways when narrow.
    heading_ = new QLabel;
    heading_->setObjectName(QStringLiteral("supplier_transactions_heading"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 17, .weight = 600}).applyTo(heading_);
    column->addSpacing(6);
    column->addWidget(heading_);
    auto* filterScroll = new QScrollArea;
    filterScroll->setObjectName(QStringLiteral("supplier_filters"));
    filterScroll->setFrameShape(QFrame::NoFrame);
    filterScroll->setWidgetResizable(true);
    filterScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filterScroll->setFixedHeight(48);
    filters_ = new QWidget;
    filters_->setAutoFillBackground(false);
    filterScroll->setWidget(filters_);
    filterScroll->viewport()->setAutoFillBackground(false);
    // Installs itself as the layout of filters_. buildFilters gets it back through layout() and
    // casts it to QHBoxLayout, so the type here must stay the same.
    new QHBoxLayout(filters_);
    column->addWidget(filterScroll);

    // 5. The purchases.
    section_ = new OneOfViews;
    section_->setObjectName(QStringLiteral("supplier_transactions"));
    auto* loadingRing = new ProgressRing(colors::color(colors::primary), 28, 3.0);
    loadingRing->setObjectName(QStringLiteral("supplier_transactions_loading"));
    section_->add(centredRing(loadingRing));
    error_ = supplierErrorView(QStringLiteral("supplier_transactions"));
    error_->setFixedHeight(kErrorBoxHeight);
    connect(error_, &ErrorView::retry, this,
            [this] { container_.invalidate(supplierTransactionsProvider(query_)); });
    section_->add(error_);
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, 24, 0, 24);
    emptyLayout->setSpacing(8);
    QLabel* receipt = glyphLabel(glyphs::receiptLong, 44, colors::color(colors::muted));
    receipt->setAlignment(Qt::AlignCenter);
    emptyText_ = new QLabel;
    emptyText_->setObjectName(QStringLiteral("supplier_transactions_empty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(emptyText_);
    emptyLayout->addWidget(receipt);
    emptyLayout->addWidget(emptyText_);
    section_->add(empty);
    auto* list = new QWidget;
    cardList_ = new QVBoxLayout(list);
    cardList_->setContentsMargins(0, 0, 0, 0);
    cardList_->setSpacing(10);
    section_->add(list);
    column->addWidget(section_);
    pager_ = new Pager(QStringLiteral("supplier_transactions"));
    // Starts from a copy of the query, so the filter and the supplier stay and just the page
    // moves. The lower bound keeps page 1 at 1 instead of asking for page 0.
    connect(pager_, &Pager::previousPage, this, [this] {
        SupplierTransactionsQuery next = query_;
        next.page = std::max<qint64>(1, query_.page - 1);
        selectTransactions(next);
    });
    // No upper bound is applied here; showCards tells the pager whether a next page exists.
    connect(pager_, &Pager::nextPage, this, [this] {
        SupplierTransactionsQuery next = query_;
        next.page = query_.page + 1;
        selectTransactions(next);
    });
    column->addWidget(pager_);
    column->addStretch(1);

    // The three listeners ignore the values they are handed, as the show methods read the provider
    // themselves. That lets the same methods serve for the first drawing, for changes and for
    // failures.
    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showPermissions(); });
    // Failures are shown here, not logged.
    detail_ = container_.listen(
        supplierDetailProvider(id_), [this](const auto*, const auto&) { showDetail(); }, false,
        [this](std::exception_ptr) { showDetail(); });
    // First drawing, by hand rather than by waiting for a change. The chips need their own call,
    // because selectTransactions rebuilds them only when the filter differs and here it gets the
    // query already held. Permissions come before the purchases are listened to, so that mayPay_
    // is settled when cards are made.
    buildFilters();
    retranslateDetail();
    showPermissions();
    showDetail();
    selectTransactions(query_);
}

SupplierDetailScreen::~SupplierDetailScreen() = default;

// The last loaded detail, or the caller's row until there is one. The reference points into a
// member, and the next successful load can replace what it refers to.
const Json& SupplierDetailScreen::supplier() const
{
    return loaded_ ? *loaded_ : row_;
}

TiloPill* SupplierDetailScreen::filterChip(int index) const
{
    return index >= 0 && size_t(index) < chips_.size() ? chips_[size_t(index)] : nullptr;
}

// Read from the layout rather than from a separate list, so the result follows the order on screen
// and has nothing to keep in step.
std::vector<TransactionCard*> SupplierDetailScreen::cards() const
{
    std::vector<TransactionCard*> found;
    for (int i = 0; i < cardList_->count(); ++i) {
        if (auto* card = qobject_cast<TransactionCard*>(cardList_->itemAt(i)->widget()))
            found.push_back(card);
    }
    return found;
}

SupplierDetailScreen::Summary SupplierDetailScreen::summaryState() const
{
    // A plain cast: the enum's values must match the order in which the views were added. The same
    // goes for sectionState.
    return Summary(summaryPlace_->currentIndex());
}

SupplierDetailScreen::Section SupplierDetailScreen::sectionState() const
{
    return Section(section_->currentIndex());
}

QString SupplierDetailScreen::titleText(const AppLocalizations& l10n) const
{
    const QString name = nameOf(supplier());
    return name.isEmpty() ? l10n.t(QStringLiteral("Supplier")) : name;
}

void SupplierDetailScreen::chooseFilter(std::optional<QString> paymentStatus)
{
    // A new filter starts at page 1, since the old page number counted through a different list:
    // page 4 of all purchases may not exist among the unpaid ones.
    selectTransactions({.page = 1, .paymentStatus = std::move(paymentStatus), .supplierId = id_});
}

// Reloads the detail and the one page of purchases in view. Other pages and filters are left as
// they are, unlike after a payment, which invalidates them too.
void SupplierDetailScreen::refresh()
{
    container_.invalidate(supplierDetailProvider(id_));
    container_.invalidate(supplierTransactionsProvider(query_));
}

void SupplierDetailScreen::selectTransactions(SupplierTransactionsQuery query)
{
    // Compared before query_ is overwritten; afterwards the two would be equal and the chips would
    // keep the old selection.
    const bool filterChanged = query.paymentStatus != query_.paymentStatus;
    query_ = std::move(query);
    // The cards on screen belong to the old query, so the next page has to be drawn whatever it
    // holds.
    drawn_.reset();
    // The old query's member goes once nothing watches it.
    transactions_ = container_.listen(
        supplierTransactionsProvider(query_), [this](const auto*, const auto&) { showTransactions(); }, false,
        [this](std::exception_ptr) { showTransactions(); });
    if (filterChanged)
        buildFilters();
    // Called directly so that the new query shows at once, as a page already held, as an error or
    // as the ring, without waiting for the listener.
    showTransactions();
}

void SupplierDetailScreen::showDetail()
{
    const state::AsyncValue<Json> value = container_.read(supplierDetailProvider(id_));
    // While it reloads, and after a failed reload, the last detail stays.
    if (value.hasValue())
        loaded_ = value.requireValue();
    // Cleared again by a value that isn't an error, so an earlier failure doesn't outlive a later
    // load. showSummary looks at it only when there is no summary to show.
    detailFailure_ = value.isError() ? value.error() : nullptr;
    retranslate();
    showIdentity();
    showSummary();
}

// Rebuilds the lines from nothing each time, because which ones exist depends on the data: a
// supplier without an email has no email line rather than an empty one.
void SupplierDetailScreen::showIdentity()
{
    const AppLocalizations l10n = l10nOf(this);
    const Json& shown = supplier();
    name_->setText(nameOf(shown));
    // Without AlignAbsolute Qt mirrors left and right in a right-to-left layout, and the
    // AlignRight picked for such a language would land on the left again.
    name_->setAlignment((l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    clearLayout(identityLines_);
    struct Line {
        const char* label;
        const char* key;
        QString value;
    } const lines[] = {
        {"Branch", "branch", shownText(jsonMember(jsonMember(shown, "branch"), "name"))},
        {"Phone", "phone", shownText(jsonMember(shown, "phone"))},
        {"Email", "email", shownText(jsonMember(shown, "email"))},
        {"Address", "address", shownText(jsonMember(shown, "address"))},
    };
    for (const Line& line : lines) {
        if (line.value.isEmpty())
            continue;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* label = new QLabel(l10n.t(QString::fromLatin1(line.label)));
        // One width for the labels, so the values start at the same place in each line.
        label->setFixedWidth(90);
        TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(label);
        auto* value = new QLabel(line.value);
        value->setObjectName(QStringLiteral("supplier_identity.") + QLatin1String(line.key));
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // At the start edge whatever the value's own direction (a phone, an email).
        value->setAlignment((l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        TilloraType::text({.color = colors::color(colors::ink), .size = 14}).applyTo(value);
        row->addWidget(label);
        row->addWidget(value, 1);
        identityLines_->addLayout(row);
    }
}

// A summary that is at hand wins over a failure: after a failed reload supplier() still returns
// the last detail, and its tiles stay. The failure view appears when nothing was ever loaded to
// fall back on and the row has no summary either.
void SupplierDetailScreen::showSummary()
{
    const Json& summary = jsonMember(supplier(), "summary");
    if (summary.is_object()) {
        summary_->setTiles(summaryTiles(summary, l10nOf(this)));
        summaryPlace_->setCurrentIndex(1);
    } else if (detailFailure_) {
        summaryPlace_->setCurrentIndex(2);
    } else {
        // Still loading, or a detail without a summary: the indicator stays.
        summaryPlace_->setCurrentIndex(0);
    }
}

// Picks one of the section's views from the provider's state. The long condition also covers a
// retry after an error with no value to show: the error stays in view while that loads, instead of
// giving way to the ring. A value is drawn even while a newer one is loading, and the ring is left
// for a first load.
void SupplierDetailScreen::showTransactions()
{
    const state::AsyncValue<Page<Json>> value = container_.read(supplierTransactionsProvider(query_));
    // A reload keeps what is in view until its answer; a failed one shows the error.
    if (value.isError() || (value.isLoading() && value.hasError() && !value.hasValue())) {
        // The error covers the cards, so the next value is drawn afresh even if it is the same
        // page object.
        drawn_.reset();
        error_->setError(value.error());
        section_->setCurrentIndex(1);
        pager_->clear();
        return;
    }
    if (value.hasValue()) {
        // showCards compares the page with drawn_, so drawn_ is set after it; the other way round
        // a new page would look already drawn and its cards would not be built. Holding the shared
        // pointer also keeps the old page alive, so a new one can't turn up at the same address
        // and be mistaken for it.
        showCards(*value.sharedValue());
        drawn_ = value.sharedValue();
        return;
    }
    section_->setCurrentIndex(0);
    pager_->clear();
}

void SupplierDetailScreen::showCards(const Page<Json>& page)
{
    const AppLocalizations l10n = l10nOf(this);
    if (page.items.empty()) {
        // With a filter on, an empty page means that nothing matches; without one, that there is
        // nothing to list.
        emptyText_->setText(l10n.t(query_.paymentStatus ? QStringLiteral("No transactions found")
                                                        : QStringLiteral("No transactions yet")));
        section_->setCurrentIndex(2);
        pager_->clear();
        return;
    }
    section_->setCurrentIndex(3);
    // Compares the object, not its contents. A notification that brings the same page leaves the
    // cards standing, while the pager below is still updated.
    if (drawn_.get() != &page) {
        clearLayout(cardList_);
        for (const Json& transaction : page.items) {
            // The callback keeps its own copy of the transaction, since the page it came from can
            // be replaced while the card is still on screen. mayPay_ is handed over at this
            // moment, so a later change of rights needs new cards.
            auto* card = new TransactionCard(transaction, mayPay_, [this, transaction] {
                runDetached(recordPayment(transaction), QStringLiteral("supplier:pay"));
            }, this);
            cardList_->addWidget(card);
        }
    }
    // Page 1 of 3 offers only next, page 2 both ways, page 3 only previous, and a single page
    // neither.
    pager_->setPages(page.currentPage, page.lastPage, page.currentPage >= 2, page.currentPage < page.lastPage);
}

// Edit and delete are simply shown or hidden. The right to take payments is built into the cards,
// so a change there resets drawn_ and draws them again; an unchanged right leaves them alone.
void SupplierDetailScreen::showPermissions()
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    edit_->setVisible(allowed(rights, kSuppliers, QStringLiteral("edit")));
    delete_->setVisible(allowed(rights, kSuppliers, QStringLiteral("destroy")));
    const bool mayPay = allowed(rights, QStringLiteral("purchases"), QStringLiteral("receive_payment"));
    if (mayPay != mayPay_) {
        mayPay_ = mayPay;
        drawn_.reset();
        showTransactions();
    }
}

// Makes the chips anew, since both their text and which one is selected are given at construction.
// It runs at the start, when the filter changes and when the language does.
void SupplierDetailScreen::buildFilters()
{
    const AppLocalizations l10n = l10nOf(this);
    QLayout* row = filters_->layout();
    clearLayout(row);
    // clearLayout has just deleted these chips, so the pointers must go before filterChip can hand
    // one out.
    chips_.clear();
    auto* line = static_cast<QHBoxLayout*>(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    for (const Filter& filter : kFilters) {
        const std::optional<QString> status =
            filter.status ? std::optional<QString>(QString::fromLatin1(filter.status)) : std::nullopt;
        // Two empty optionals compare equal, so the "All" chip is the selected one when the query
        // has no status.
        auto* chip = new TiloPill(l10n.t(QString::fromLatin1(filter.label)), status == query_.paymentStatus,
                                  [this, status] { chooseFilter(status); }, QIcon(), 40);
        chip->setObjectName(QStringLiteral("supplier_filter.") + (filter.status ? QLatin1String(filter.status)
                                                                                 : QLatin1String("all")));
        line->addWidget(chip);
        chips_.push_back(chip);
    }
    line->addStretch(1);
}

void SupplierDetailScreen::changeEvent(QEvent* event)
{
    PageOverlay::changeEvent(event);
    // The null check is for a language event that arrives before the constructor has made the
    // views.
    if (event->type() == QEvent::LocaleChange && summaryPlace_) {
        retranslateDetail();
        buildFilters();
        showIdentity();
        showSummary();
        // The page is the same object as before, so without this reset showCards would keep the
        // cards in the old language.
        drawn_.reset();
        showTransactions();
    }
}

void SupplierDetailScreen::retranslateDetail()
{
    const AppLocalizations l10n = l10nOf(this);
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    edit_->setToolTip(l10n.t(QStringLiteral("Edit")));
    delete_->setToolTip(l10n.t(QStringLiteral("Delete")));
    summaryFailure_->setText(l10n.t(QStringLiteral("Could not load the summary")));
    // The retry button isn't a member; it is looked up by the object name set in the constructor,
    // and the two names must stay the same.
    findChild<QPushButton*>(QStringLiteral("supplier_summary_retry"))->setText(l10n.t(QStringLiteral("Retry")));
    heading_->setText(l10n.t(QStringLiteral("Transactions")));
}

QCoro::Task<> SupplierDetailScreen::edit()
{
    return runEdit(QPointer<SupplierDetailScreen>(this));
}

QCoro::Task<> SupplierDetailScreen::runEdit(QPointer<SupplierDetailScreen> self)
{
    if (!self || !self->isShown())
        co_return;
    // Taken before the wait, together with the id, because the screen may be gone when the form
    // closes. The weak reference then tells whether the container still exists, and the reload
    // happens even without the screen.
    const state::WeakContainer container = self->container_.weak();
    const qint64 id = self->id_;
    QCoro::Task<bool> editing = openResourceForm(self->container_, self, suppliersResource(), self->supplier());
    co_await std::move(editing);
    // However the form closed: this supplier and every suppliers page load again.
    if (!container)
        co_return;
    container->invalidate(supplierDetailProvider(id));
    invalidateSupplierPages(*container);
}

QCoro::Task<> SupplierDetailScreen::confirmDelete()
{
    return runDelete(QPointer<SupplierDetailScreen>(this));
}

// Nothing of the screen is used after the wait; what the deletion needs is gathered beforehand in
// PageDelete. Question and notice are therefore in the language in force when the deletion was
// started.
QCoro::Task<> SupplierDetailScreen::runDelete(QPointer<SupplierDetailScreen> self)
{
    if (!self || !self->isShown())
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    PageDelete what{
        .question = deleteQuestion(l10n, l10n.t(QStringLiteral("Delete supplier?")), nameOf(self->supplier()),
                                   QStringLiteral("supplier_delete_dialog")),
        .resource = kSuppliers,
        .id = ApiId(self->id_),
        .invalidate =
            [](state::Container& container) {
                // Uses only the container it is given and captures nothing, so it doesn't depend
                // on the screen still being there. Both the suppliers pages and the general
                // resource pages are dropped, as either may list the deleted supplier.
                invalidateSupplierPages(container);
                invalidateResourcePages(container);
            },
        .deletedNotice = l10n.t(QStringLiteral("Supplier deleted")),
    };
    QCoro::Task<> deleting = deleteFromPage(QPointer<PageOverlay>(self.data()), self->container_.weak(), std::move(what));
    co_await std::move(deleting);
}

QCoro::Task<> SupplierDetailScreen::recordPayment(Json transaction)
{
    return runPayment(QPointer<SupplierDetailScreen>(this), std::move(transaction));
}

QCoro::Task<> SupplierDetailScreen::runPayment(QPointer<SupplierDetailScreen> self, Json transaction)
{
    // paying_ lets one payment dialog run at a time, so a second click on a card does nothing. The
    // right to pay and the transaction itself are checked again here, not just when the card was
    // drawn.
    if (!self || !self->isShown() || self->paying_ || !self->mayPay_ || !_payable(transaction))
        co_return;
    self->paying_ = true;
    QCoro::Task<bool> paying = recordPurchasePayment(self->container_, self, std::move(transaction));
    const bool recorded = co_await std::move(paying);
    if (!self)
        co_return;
    // Reset before the next check can return, or a cancelled dialog would block further payments
    // on this screen.
    self->paying_ = false;
    if (!recorded || !self->isShown())
        co_return;
    // Every page and filter of the purchases: what this payment changed may show on any.
    self->container_.invalidate(supplierDetailProvider(self->id_));
    invalidateSupplierTransactions(self->container_);
    if (OverlayHost* host = overlayHostFor(self))
        host->notices()->showNotice({.text = l10nOf(self).t(QStringLiteral("Payment recorded")),
                                     .tone = NoticeTone::success});
}

// Opens the page on the host that holds the context and finishes when that page is closed. Without
// a host nothing is opened and the call ends at once.
QCoro::Task<> openSupplierDetail(state::Container& container, QWidget* context, Json row)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return;
    const Json& id = jsonMember(row, "id");
    // The id may arrive as a number or as text, so 17 and "17" both give 17; text that isn't a
    // whole number gives 0. It has to be read before row is moved into the screen on the next
    // line, because id refers into row.
    const qint64 supplierId = id.is_number_integer() ? id.get<qint64>() : shownText(id).toLongLong();
    auto* detail = new SupplierDetailScreen(container, supplierId, std::move(row));
    QCoro::Task<std::optional<bool>> shown = host->showPage(detail);
    co_await std::move(shown);
}

}  // namespace tillora::suppliers
