#include "ui/admin/resource_list_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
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
constexpr int kAddMargin = 16;

QLabel* roundBadge(char16_t glyph)
{
    QLabel* badge = glyphLabel(glyph, 22, colors::color(colors::primary));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;")
                             .arg(colors::color(colors::primaryContainer).name()));
    return badge;
}

}  // namespace

ResourceListScreen::ResourceListScreen(state::Container& container, ResourceDefRef resource, QWidget* parent)
    : QWidget(parent),
      container_(container),
      resource_(std::move(resource)),
      key_(resource_->path),
      search_(new QLineEdit),
      refresh_(barIconButton(QStringLiteral("resource_list_refresh"), glyphs::refresh)),
      views_(new QStackedWidget),
      ring_(new ProgressRing(colors::color(colors::primary), 32, 3.0)),
      failureText_(new QLabel),
      retry_(new QPushButton),
      emptyText_(new QLabel),
      rowsArea_(new QWidget),
      rows_(new QVBoxLayout(rowsArea_)),
      pager_(new Pager(QStringLiteral("resource_list"))),
      add_(new QPushButton(this))
{
    setObjectName(QStringLiteral("resource_list"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    // The search row.
    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(16, 12, 12, 8);
    topLayout->setSpacing(8);
    search_->setObjectName(QStringLiteral("resource_list_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(false);
    topLayout->addWidget(search_, 1);
    topLayout->addWidget(refresh_);
    connect(search_, &QLineEdit::returnPressed, this, &ResourceListScreen::submitSearch);
    connect(refresh_, &QToolButton::clicked, this, &ResourceListScreen::refresh);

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

    // The rows, on white.
    rowsArea_->setObjectName(QStringLiteral("resource_list_rows"));
    rowsArea_->setProperty("tilloraRole", QStringLiteral("listArea"));
    rowsArea_->setAttribute(Qt::WA_StyledBackground);
    rows_->setContentsMargins(0, 0, 0, 88);  // room under the last row for the add button
    rows_->setSpacing(0);
    rows_->addStretch(1);

    views_->addWidget(loading);
    views_->addWidget(scrolling(failed));
    views_->addWidget(scrolling(empty));
    views_->addWidget(scrolling(rowsArea_));

    // The page bar.
    connect(pager_, &Pager::previousPage, this, [this] { goToPage(key_.page - 1); });
    connect(pager_, &Pager::nextPage, this, [this] { goToPage(key_.page + 1); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(views_, 1);
    layout->addWidget(pager_);

    // The extended add button floats over the list's bottom-right corner.
    makeFloatingAdd(add_, QStringLiteral("resource_list_add"));
    connect(add_, &QPushButton::clicked, this, [this] {
        // The list does not wait: the form's invalidation after a create reloads it.
        runDetached(openResourceForm(container_, this, resource_), QStringLiteral("resource-list:add"));
    });

    // F5 stays silent while an overlay (the detail, the form) holds the focus.
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &ResourceListScreen::refresh);

    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showAddButton(); });
    retranslateList();
    select(key_);
}

ResourceListScreen::~ResourceListScreen() = default;

void ResourceListScreen::submitSearch()
{
    // The field keeps what was typed; the key holds it trimmed.
    select(ResourcePageKey(resource_->path, 1, search_->text()));
}

void ResourceListScreen::goToPage(qint64 page)
{
    select(ResourcePageKey(resource_->path, page, key_.search));
}

void ResourceListScreen::refresh()
{
    container_.invalidate(resourcePageProvider(key_));
}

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
    placeAddButton();
}

void ResourceListScreen::showRows(const std::shared_ptr<const Page<Json>>& page)
{
    failure_ = nullptr;
    if (page->items.empty()) {
        view_ = View::empty;
        views_->setCurrentIndex(2);
        drawn_ = page;
        return;
    }
    view_ = View::rows;
    views_->setCurrentIndex(3);
    if (drawn_ == page)
        return;
    drawn_ = page;
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const Json& row : page->items) {
        if (index > 0)
            rows_->insertWidget(rows_->count() - 1, makeDivider());
        auto* tile = new RowTile([this, row] {
            runDetached(openResourceDetail(container_, this, resource_, row), QStringLiteral("resource-list:detail"));
        });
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
            if (QWidget* end = resource_->trailing(tile, row)) {
                end->setObjectName(name + QStringLiteral(".trailing"));
                layout->addWidget(end, 0, Qt::AlignVCenter);
            }
        }
        rows_->insertWidget(rows_->count() - 1, tile);
        ++index;
    }
}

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
    pager_->setPages(page->currentPage, page->lastPage, page->currentPage >= 2, page->currentPage < page->lastPage);
}

void ResourceListScreen::showAddButton()
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    add_->setVisible(resource_->canWrite() && allowed(rights, resource_->path, QStringLiteral("create")));
    placeAddButton();
}

void ResourceListScreen::placeAddButton()
{
    add_->adjustSize();
    // Bottom-right in either direction, above the page bar when it shows.
    const int bottom = height() - (pager_->isVisibleTo(this) ? pager_->height() : 0);
    add_->move(width() - add_->width() - kAddMargin, bottom - add_->height() - kAddMargin);
    add_->raise();
}

void ResourceListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ResourceListScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslateList();
}

void ResourceListScreen::retranslateList()
{
    const AppLocalizations l10n = l10nOf(this);
    // The resource's own word, lower-cased, is not translated.
    const QString title = resource_->title.toLower();
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search")) + u' ' + title + QStringLiteral("…"));
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    retry_->setText(l10n.t(QStringLiteral("Retry")));
    emptyText_->setText(l10n.t(QStringLiteral("No")) + u' ' + title + u' ' + l10n.t(QStringLiteral("found")));
    add_->setText(l10n.t(QStringLiteral("Add")) + u' ' + resource_->singular().toLower());
    if (view_ == View::failed && failure_)
        showFailure(failure_);
    showPageBar(view_ == View::rows || view_ == View::empty ? drawn_.get() : nullptr);
    showAddButton();
}

}  // namespace tillora
