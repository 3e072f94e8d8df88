/*
 * Draws one cached page of a resource at a time, with key_ (path, page, search) naming the page on
 * screen. Searching and paging both build a new key and pass it to select(), which listens to that
 * page's provider; refreshing keeps the key and invalidates the provider. Either way showMember()
 * reads the provider's current value and picks the loading, failed, empty or rows view together
 * with the page bar. drawn_ and failure_ remember what is on screen, so repeated values cost
 * nothing and a language change can word the texts again.
 */
#include "ui/admin/resource_list_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/user_permissions.h"
#include "ui/admin/list_failure_text.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/pager.h"
#include "ui/admin/resource_detail_screen.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/row_tile.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kEmptyTextTop = 120;

}  // namespace

// The initialisers rely on the order in which the members are declared: key_ reads resource_ after
// the parameter has been moved into it, and search_, pager_ and add_ are taken from frame_, so
// frame_ must stay declared before them.
ResourceListScreen::ResourceListScreen(state::Container& container, ResourceDefRef resource, QWidget* parent)
    : QWidget(parent),
      container_(container),
      resource_(std::move(resource)),
      key_(resource_->path),
      // The extended add button floats over the list's bottom-right corner, in either direction.
      frame_(new ListFrame(
          this, QStringLiteral("resource_list"), ListFrame::AddCorner::bottomRight, [this] { refresh(); },
          [this] { submitSearch(); })),
      search_(frame_->search()),
      views_(new QStackedWidget),
      ring_(new ProgressRing(colors::color(colors::primary), 32, 3.0)),
      failureText_(new QLabel),
      retry_(new QPushButton),
      emptyText_(new QLabel),
      pager_(frame_->pager()),
      add_(frame_->addButton())
{
    setObjectName(QStringLiteral("resource_list"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    // The search row (Enter submits), refresh and F5: the frame's.
    // Loading.
    ring_->setObjectName(QStringLiteral("resource_list_loading"));
    QWidget* loading = centredRing(ring_);

    // Failed.
    auto* failed = new QWidget;
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(24, 48, 24, 24);
    failedLayout->setSpacing(12);
    QLabel* cloudOff = glyphLabel(glyphs::cloudOff, 48, colors::color(colors::muted));
    cloudOff->setAlignment(Qt::AlignCenter);
    failureText_->setObjectName(QStringLiteral("resource_list_error"));
    failureText_->setAlignment(Qt::AlignCenter);
    failureText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15}).applyTo(failureText_);
    retry_->setObjectName(QStringLiteral("resource_list_retry"));
    retry_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::white)));
    retry_->setIconSize(QSize(20, 20));
    connect(retry_, &QPushButton::clicked, this, &ResourceListScreen::refresh);
    failedLayout->addWidget(cloudOff, 0, Qt::AlignHCenter);
    failedLayout->addWidget(failureText_);
    failedLayout->addWidget(retry_, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);

    // No rows: in a scrolling area, as the list itself.
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, kEmptyTextTop, 24, 24);
    emptyText_->setObjectName(QStringLiteral("resource_list_empty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(emptyText_);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch(1);

    // The order of these four calls fixes the indexes used with setCurrentIndex(): 0 loading, 1
    // failed, 2 empty, 3 rows.
    views_->addWidget(loading);
    views_->addWidget(scrolling(failed));
    views_->addWidget(scrolling(empty));
    views_->addWidget(frame_->rowsView());

    // The page bar.
    connect(pager_, &Pager::previousPage, this, [this] { goToPage(key_.page - 1); });
    connect(pager_, &Pager::nextPage, this, [this] { goToPage(key_.page + 1); });

    frame_->layOut(views_);

    connect(add_, &QPushButton::clicked, this, [this] {
        // The list does not wait: the form's invalidation after a create reloads it.
        runDetached(openResourceForm(container_, this, resource_), QStringLiteral("resource-list:add"));
    });

    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showAddButton(); });
    // Also gives the add button its first visibility and clears the page bar, since view_ is still
    // loading here.
    retranslateList();
    // select() takes its key by value, so moving the argument back into key_ loses nothing.
    select(key_);
}

ResourceListScreen::~ResourceListScreen() = default;

// A new search starts at page 1, because the page number reached in the old results may not exist
// in the new ones.
void ResourceListScreen::submitSearch()
{
    // The field keeps what was typed; the key holds it trimmed.
    select(ResourcePageKey(resource_->path, 1, search_->text()));
}

// Pages through the submitted search, not the field's present text: on page 2 of "tea", typing
// "teapot" without Enter and going forward gives page 3 of "tea". The number is not checked here;
// the limits come from showPageBar().
void ResourceListScreen::goToPage(qint64 page)
{
    select(ResourcePageKey(resource_->path, page, key_.search));
}

// Nothing is redrawn here: the subscription in member_ calls showMember() when the provider's
// value changes.
void ResourceListScreen::refresh()
{
    container_.invalidate(resourcePageProvider(key_));
}

// Makes `key` the page on screen. Both remembered results belong to the old key and are dropped
// first, so the new page's rows are built even if the view does not change. The closing
// showMember() draws what the provider holds now, without waiting for the listener.
void ResourceListScreen::select(ResourcePageKey key)
{
    key_ = std::move(key);
    drawn_.reset();
    failure_ = nullptr;
    // A failed load is shown here, not logged.
    member_ = container_.listen(
        resourcePageProvider(key_), [this](const auto*, const auto&) { showMember(); }, false,
        [this](std::exception_ptr) { showMember(); });
    showMember();
}

void ResourceListScreen::showMember()
{
    // The listeners ignore their arguments and the value is read afresh, so a change, an error and
    // a newly selected key all take the same path.
    const state::AsyncValue<Page<Json>> value = container_.read(resourcePageProvider(key_));
    // While it reloads, the last result stays in view: an error first, as it
    // is newer than any rows it remembers.
    if (value.isError() || (value.isLoading() && value.hasError())) {
        showFailure(value.error());
        showPageBar(nullptr);
    } else if (value.hasValue()) {
        showRows(value.sharedValue());
        showPageBar(value.valueOrNull());
    } else {
        view_ = View::loading;
        views_->setCurrentIndex(0);
        showPageBar(nullptr);
    }
    frame_->placeAddButton();
}

// Switches the view before comparing pages, because the same page can come back after the loading
// view and then needs showing but not rebuilding. The comparison is by pointer: a reload that
// yields a new Page object rebuilds the rows even if its records are equal.
void ResourceListScreen::showRows(const std::shared_ptr<const Page<Json>>& page)
{
    failure_ = nullptr;
    if (page->items.empty()) {
        view_ = View::empty;
        views_->setCurrentIndex(2);
        // Kept for an empty page too, as retranslateList() takes the page bar's numbers from it.
        drawn_ = page;
        return;
    }
    view_ = View::rows;
    views_->setCurrentIndex(3);
    if (drawn_ == page)
        return;
    drawn_ = page;
    frame_->clearRows();
    int index = 0;
    for (const Json& row : page->items) {
        // The tile captures its own copy of the row, so opening it does not depend on the page
        // object still being alive.
        auto* tile = new RowTile([this, row] {
            runDetached(openResourceDetail(container_, this, resource_, row), QStringLiteral("resource-list:detail"));
        });
        // Names count positions on the page, not record ids: the first row is resource_row.0 and
        // its title resource_row.0.title.
        const QString name = QStringLiteral("resource_row.%1").arg(index);
        tile->setObjectName(name);
        auto* layout = new QHBoxLayout(tile);
        layout->setContentsMargins(16, 10, 16, 10);
        layout->setSpacing(16);
        layout->addWidget(roundBadge(resource_->icon));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new ElidedLabel;
        title->setText(resource_->rowTitle ? resource_->rowTitle(row) : QString());
        title->setObjectName(name + QStringLiteral(".title"));
        TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 500}).applyTo(title);
        texts->addWidget(title);
        if (resource_->subtitle) {
            auto* subtitle = new ElidedLabel;
            subtitle->setText(resource_->subtitle(row));
            subtitle->setObjectName(name + QStringLiteral(".subtitle"));
            TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(subtitle);
            texts->addWidget(subtitle);
        }
        layout->addLayout(texts, 1);
        if (resource_->trailing) {
            // The builder may return null for a row, which then simply has no trailing widget.
            if (QWidget* end = resource_->trailing(tile, row)) {
                end->setObjectName(name + QStringLiteral(".trailing"));
                layout->addWidget(end, 0, Qt::AlignVCenter);
            }
        }
        frame_->addRow(tile);
        ++index;
    }
}

// Keeps the error so that a language change can word it again. Dropping drawn_ makes the next
// successful load build its rows anew, even from the page drawn before.
void ResourceListScreen::showFailure(std::exception_ptr error)
{
    view_ = View::failed;
    failure_ = error;
    drawn_.reset();
    views_->setCurrentIndex(1);
    const AppLocalizations l10n = l10nOf(this);
    failureText_->setText(l10n.t(listFailureText(error)));
}

void ResourceListScreen::showPageBar(const Page<Json>* page)
{
    if (!page) {
        pager_->clear();
        return;
    }
    // The two flags tell whether there is a page before and after: page 1 of 3 gives false and
    // true, page 3 of 3 true and false, and a single page false twice.
    pager_->setPages(page->currentPage, page->lastPage, page->currentPage >= 2, page->currentPage < page->lastPage);
}

void ResourceListScreen::showAddButton()
{
    // Two separate conditions: the resource must be writable at all, and the user must hold
    // "create" on its path. This runs again whenever the permissions change.
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    add_->setVisible(resource_->canWrite() && allowed(rights, resource_->path, QStringLiteral("create")));
    frame_->placeAddButton();
}

void ResourceListScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslateList();
}

// A title of "Brands" gives "Search brands…" and "No brands found" in English. The failure text is
// worded again through showFailure(), which needs the stored exception.
void ResourceListScreen::retranslateList()
{
    const AppLocalizations l10n = l10nOf(this);
    // The resource's own word, lower-cased, is not translated.
    const QString title = resource_->title.toLower();
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search")) + u' ' + title + QStringLiteral("…"));
    frame_->refreshButton()->setToolTip(l10n.t(QStringLiteral("Refresh")));
    retry_->setText(l10n.t(QStringLiteral("Retry")));
    emptyText_->setText(l10n.t(QStringLiteral("No")) + u' ' + title + u' ' + l10n.t(QStringLiteral("found")));
    add_->setText(l10n.t(QStringLiteral("Add")) + u' ' + resource_->singular().toLower());
    if (view_ == View::failed && failure_)
        showFailure(failure_);
    showPageBar(view_ == View::rows || view_ == View::empty ? drawn_.get() : nullptr);
    showAddButton();
}

}  // namespace tillora
