/*
 * Shows one page of suppliers and redraws it as the query, the loaded data, the user's rights or
 * the language change. A search or a pager step goes through select, which stores the query and
 * listens to that query's provider; showMember then reads the provider's value and picks the view.
 * showRows builds the row widgets and remembers their page in drawn_, so a page already drawn is
 * not built twice. Code that changes how rows look must therefore reset drawn_ before calling
 * showRows, as showPermissions and changeEvent do.
 */
#include "ui/admin/suppliers/suppliers_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/suppliers/supplier_money.h"
#include "data/user_permissions.h"
#include "ui/admin/error_view.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/pager.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/row_tile.h"
#include "ui/admin/suppliers/one_of_views.h"
#include "ui/admin/suppliers/supplier_detail_screen.h"
#include "ui/admin/suppliers/supplier_status.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora::suppliers {

namespace {

const QString kSuppliers = QStringLiteral("suppliers");

// "phone · email · branch", the empty ones left out.
QString subtitleOf(const Json& row)
{
    QStringList parts;
    for (const QString& part : {shownText(jsonMember(row, "phone")), shownText(jsonMember(row, "email")),
                                shownText(jsonMember(jsonMember(row, "branch"), "name"))}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace

// frame_ is declared ahead of the other widgets because search_, refresh_, pager_ and add_ are
// taken from it during initialisation; the member order in the class matters.
SuppliersScreen::SuppliersScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      frame_(new ListFrame(
          this, QStringLiteral("suppliers"), ListFrame::AddCorner::bottomEnd, [this] { refresh(); },
          [this] { submitSearch(); })),
      search_(frame_->search()),
      refresh_(frame_->refreshButton()),
      views_(new OneOfViews),
      error_(supplierErrorView(QStringLiteral("suppliers"))),
      emptyText_(new QLabel),
      pager_(frame_->pager()),
      add_(frame_->addButton())
{
    setObjectName(QStringLiteral("suppliers_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    // 1. The search, submitted with Enter, and refresh (also F5): the frame's.
    // 2. The list area: loading, failed, empty or rows.
    auto* ring = new ProgressRing(colors::color(colors::primary), 32, 3.0);
    ring->setObjectName(QStringLiteral("suppliers_loading"));
    // The order of the add calls sets the indexes: 0 loading, 1 failed, 2 empty, 3 rows.
    // showMember and showRows switch by these numbers, and view() casts the index to View, so all
    // of them must change together.
    views_->add(centredRing(ring));
    connect(error_, &ErrorView::retry, this, &SuppliersScreen::refresh);
    views_->add(error_);
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, 96, 24, 24);
    emptyLayout->setSpacing(12);
    QLabel* van = glyphLabel(glyphs::localShipping, 64, colors::color(colors::outline));
    van->setAlignment(Qt::AlignCenter);
    emptyText_->setObjectName(QStringLiteral("suppliers_empty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(emptyText_);
    emptyLayout->addWidget(van);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch(1);
    views_->add(scrolling(empty));
    views_->add(frame_->rowsView());

    // 3. The page bar, while a page is at hand.
    connect(pager_, &Pager::previousPage, this,
            [this] { select(SupplierListQuery(std::max<qint64>(1, query_.page - 1), query_.search)); });
    // Nothing caps the page here; showMember tells the pager through setPages whether a next page
    // exists.
    connect(pager_, &Pager::nextPage, this, [this] { select(SupplierListQuery(query_.page + 1, query_.search)); });

    frame_->layOut(views_);

    // 4. The add button floats at the bottom end of the page.
    connect(add_, &QPushButton::clicked, this, [this] {
        // The form can stay open longer than the screen or the container lives, so the task gets a
        // weak handle to one and a QPointer to the other.
        const state::WeakContainer container = container_.weak();
        runDetached(openAddForm(container, this), QStringLiteral("suppliers:add"));
    });

    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showPermissions(); });
    // The rights are read before the first select, so mayShow_ is set when rows are first built; a
    // page already at hand would otherwise be drawn read-only and then rebuilt.
    retranslate();
    showPermissions();
    select(query_);
}

SuppliersScreen::~SuppliersScreen() = default;

// Static, with its handles passed by value: the coroutine keeps its own copies and never reaches
// through a screen that may be gone.
QCoro::Task<> SuppliersScreen::openAddForm(state::WeakContainer container, QPointer<QWidget> context)
{
    if (!container || !context)
        co_return;
    QCoro::Task<bool> adding = openResourceForm(*container, context, suppliersResource());
    // The container may go away while the form is open, hence the second test before it is used
    // again. context is not touched after this point.
    co_await std::move(adding);
    // Saved or not, the list loads again (the form reloads only the generic lists).
    if (container)
        invalidateSupplierPages(*container);
}

std::vector<QWidget*> SuppliersScreen::rows() const
{
    return frame_->rows();
}

SuppliersScreen::View SuppliersScreen::view() const
{
    return View(views_->currentIndex());
}

// Reloads only the query on screen; also the error view's retry. The listener set in select calls
// showMember when the state changes.
void SuppliersScreen::refresh()
{
    container_.invalidate(suppliersPageProvider(query_));
}

// Starts at page 1, since the page number reached in the old search means nothing in the new
// result.
void SuppliersScreen::submitSearch()
{
    select(SupplierListQuery(1, search_->text()));
}

void SuppliersScreen::select(SupplierListQuery query)
{
    // Set before listening, because the callbacks read query_ to find their provider. The
    // parameter is a copy, so the constructor can pass query_ itself.
    query_ = std::move(query);
    // Without this, a change of rights or language while the new query loads would bring the old
    // query's rows back into view.
    drawn_.reset();
    // The old query's member goes once nothing watches it.
    member_ = container_.listen(
        suppliersPageProvider(query_), [this](const auto*, const auto&) { showMember(); }, false,
        [this](std::exception_ptr) { showMember(); });
    // Brings the view in line with the new query at once: rows if its page is already loaded, else
    // the ring.
    showMember();
}

void SuppliersScreen::showMember()
{
    const state::AsyncValue<Page<Json>> value = container_.read(suppliersPageProvider(query_));
    // A reload keeps what is in view, rows or error, until its answer.
    if (value.isError() || (value.isLoading() && value.hasError())) {
        // Also reached while a failed load is being retried. drawn_ must be empty here, or a
        // change of rights or language would put rows over the error.
        drawn_.reset();
        error_->setError(value.error());
        views_->setCurrentIndex(1);
        pager_->clear();
    } else if (value.hasValue()) {
        showRows(value.sharedValue());
        // Page 5 when the last is 3 goes to the bar as 5 of 5, with a step back and none forward;
        // page 1 of 1 has neither.
        const Page<Json>& page = *value.sharedValue();
        // A page beyond the last (suppliers deleted elsewhere) keeps the bar, to step back.
        pager_->setPages(page.currentPage, std::max(page.lastPage, page.currentPage), page.currentPage >= 2,
                         page.currentPage < page.lastPage);
    } else {
        // Neither a value nor an error yet: this query is loading for the first time.
        views_->setCurrentIndex(0);
        pager_->clear();
    }
    frame_->placeAddButton();
}

void SuppliersScreen::showRows(const std::shared_ptr<const Page<Json>>& page)
{
    if (page->items.empty()) {
        const AppLocalizations l10n = l10nOf(this);
        emptyText_->setText(l10n.t(query_.search.isEmpty() ? QStringLiteral("No suppliers yet")
                                                           : QStringLiteral("No suppliers found")));
        views_->setCurrentIndex(2);
        // Kept even without rows, so that a language change runs showRows again and translates the
        // empty text.
        drawn_ = page;
        return;
    }
    views_->setCurrentIndex(3);
    // Compares the pointers, not the contents: the same object means nothing new has arrived, as
    // when a reload has just begun, and the row widgets stay.
    if (drawn_ == page)
        return;
    drawn_ = page;
    frame_->clearRows();
    // Needed for the chevron alone: Qt mirrors the row's layout, but not the glyph.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int index = 0;
    for (const Json& row : page->items) {
        QFrame* tile = nullptr;
        if (mayShow_) {
            // The callback owns a copy of the row, as the page it came from can be released while
            // the tile still exists, for example when select resets drawn_.
            tile = new RowTile([this, row] {
                runDetached(openSupplierDetail(container_, this, row), QStringLiteral("suppliers:detail"));
            });
        } else {
            // Without the right to see a supplier, a row is only read.
            tile = new QFrame;
            tile->setProperty("tilloraRole", QStringLiteral("listTile"));
            tile->setAttribute(Qt::WA_StyledBackground);
        }
        const QString name = QStringLiteral("supplier_row.%1").arg(index);
        tile->setObjectName(name);
        auto* layout = new QHBoxLayout(tile);
        layout->setContentsMargins(16, 10, 16, 10);
        layout->setSpacing(16);
        layout->addWidget(roundBadge(glyphs::localShipping));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new ElidedLabel;
        title->setText(shownText(jsonMember(row, "name")));
        title->setObjectName(name + QStringLiteral(".title"));
        TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 500}).applyTo(title);
        texts->addWidget(title);
        if (const QString subtitle = subtitleOf(row); !subtitle.isEmpty()) {
            auto* second = new ElidedLabel;
            second->setText(subtitle);
            second->setObjectName(name + QStringLiteral(".subtitle"));
            TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(second);
            texts->addWidget(second);
        }
        layout->addLayout(texts, 1);
        if (mayShow_) {
            QLabel* chevron =
                glyphLabel(rtl ? glyphs::chevronLeft : glyphs::chevronRight, 22, colors::color(colors::muted));
            chevron->setObjectName(name + QStringLiteral(".chevron"));
            layout->addWidget(chevron, 0, Qt::AlignVCenter);
        }
        frame_->addRow(tile);
        ++index;
    }
}

void SuppliersScreen::showPermissions()
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    add_->setVisible(allowed(rights, kSuppliers, QStringLiteral("create")));
    const bool mayShow = allowed(rights, kSuppliers, QStringLiteral("show"));
    // Rows are rebuilt only when this right really changes, since it decides between a tappable
    // tile with a chevron and a plain frame.
    if (mayShow != mayShow_) {
        mayShow_ = mayShow;
        if (drawn_) {
            // A copy taken before the reset: passing drawn_ itself would compare equal in showRows
            // and leave the old rows standing.
            const std::shared_ptr<const Page<Json>> page = drawn_;
            drawn_.reset();
            showRows(page);
        }
    }
    frame_->placeAddButton();
}

void SuppliersScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslate();
        // The empty text is translated and the chevron follows the direction; both are set in
        // showRows, so it must run again.
        if (drawn_) {
            const std::shared_ptr<const Page<Json>> page = drawn_;
            drawn_.reset();
            showRows(page);
        }
    }
}

void SuppliersScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search")) + QStringLiteral(" — ")
                                + l10n.t(QStringLiteral("Suppliers")) + QStringLiteral("…"));
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    add_->setText(l10n.t(QStringLiteral("Add supplier")));
    // The new text can change the button's width, so its floating position is set again.
    frame_->placeAddButton();
}

}  // namespace tillora::suppliers
