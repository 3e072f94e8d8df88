/*
 * Shows one page of expenses at a time and keeps the view in step with the provider of that page.
 * Search, filter and paging each build a new key and pass it to select(), which moves the
 * subscription to that key's provider and draws its present state. From then on a change or
 * failure reported by the provider leads to showMember(), which picks the error, rows, empty or
 * loading view. The last drawn page is remembered, so tiles are rebuilt only for a different page
 * or after that memory is reset. The permissions subscription separately decides whether the add
 * button shows.
 */
#include "ui/admin/expenses/expenses_screen.h"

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
#include "data/admin/row_text.h"
#include "data/admin/value_text.h"
#include "data/expenses/expense_values.h"
#include "data/user_permissions.h"
#include "ui/admin/error_view.h"
#include "ui/admin/expenses/expense_detail_screen.h"
#include "ui/admin/expenses/expense_form_screen.h"
#include "ui/admin/expenses/expense_money.h"
#include "ui/admin/expenses/expense_status.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/pager.h"
#include "ui/admin/row_tile.h"
#include "ui/admin/status_pill.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::expenses {

namespace {

const char* const kOfflineSentence = "Expenses are online-only — connect to view them.";

struct Filter {
    const char* label;
    const char* value;  // nullptr: all
};
// The order matters: the constructor makes one pill per entry in this order, and retranslateList()
// pairs pills and labels by index.
constexpr Filter kFilters[] = {
    {"All", nullptr}, {"Unpaid", "unpaid"}, {"Partially paid", "partially_paid"}, {"Paid", "paid"}};

QString nameOf(const Json& object, const char* key)
{
    const Json& entry = jsonMember(object, key);
    const Json& name = jsonMember(entry, "name");
    return name.is_null() ? QString() : valueText(name);
}

QLabel* richLine(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    return label;
}

// "Due: 40.00 SAR" in red, the label semibold and the amount bold.
QString dueLine(const AppLocalizations& l10n, const QString& amount)
{
    // The label and amount go into rich text, so both are escaped; a "<" or "&" in them would
    // otherwise be read as markup. The three-argument arg() fills the places in one pass, so a
    // "%1" inside a value stays as it is.
    return QStringLiteral("<span style=\"color:%1; font-weight:600\">%2</span><span style=\"color:%1; font-weight:700\">%3</span>")
        .arg(QColor::fromRgba(kStatusRed).name(), (l10n.t(QStringLiteral("Due")) + QStringLiteral(": ")).toHtmlEscaped(),
             leftToRight(amount).toHtmlEscaped());
}

}  // namespace

// The frame must be declared before the search field, refresh button, pager and add button in the
// class, since members initialise in declaration order and these four are fetched from it. The
// frame's refresh and search callbacks lead back to this widget's own methods.
ExpensesScreen::ExpensesScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      frame_(new ListFrame(
          this, QStringLiteral("expenses"), ListFrame::AddCorner::bottomEnd, [this] { refresh(); },
          [this] { submitSearch(); })),
      search_(frame_->search()),
      refresh_(frame_->refreshButton()),
      views_(new QStackedWidget),
      ring_(new ProgressRing(colors::color(colors::primary), 32, 3.0)),
      errorView_(new ErrorView(QString::fromUtf8(kOfflineSentence), QStringLiteral("expenses"))),
      emptyText_(new QLabel),
      pager_(frame_->pager()),
      add_(frame_->addButton())
{
    setObjectName(QStringLiteral("expenses"));
    setProperty("tilloraRole", QStringLiteral("page"));
    // Without this attribute a plain QWidget subclass does not paint a background set by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);

    // 1.1 The search row (the frame's, Enter submits; refresh and F5), close over the chips.
    frame_->searchRow()->layout()->setContentsMargins(16, 12, 12, 4);

    // 1.2 The payment-status chips.
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(16, 4, 16, 8);
    chipRow->setSpacing(8);
    for (const Filter& filter : kFilters) {
        // The entry without a value becomes nullopt, which means no status filter; its pill is the
        // one that starts selected. The click handler captures the value by copy, because this
        // local is gone by the time of a click.
        const std::optional<QString> value =
            filter.value ? std::optional<QString>(QString::fromLatin1(filter.value)) : std::nullopt;
        auto* pill = new TiloPill(QString::fromLatin1(filter.label), !value, [this, value] { this->filter(value); }, {}, 36);
        pill->setObjectName(QStringLiteral("expenses_filter.") + value.value_or(QStringLiteral("all")));
        chipRow->addWidget(pill);
        filters_.emplace_back(value, pill);
    }
    chipRow->addStretch(1);

    // 1.3 The list area: loading, failed, empty, rows.
    ring_->setObjectName(QStringLiteral("expenses_loading"));
    QWidget* loading = centredRing(ring_);
    connect(errorView_, &ErrorView::retry, this, &ExpensesScreen::refresh);
    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(24, 96, 24, 24);
    emptyLayout->setSpacing(12);
    QLabel* emptyIcon = glyphLabel(glyphs::payments, 48, colors::color(colors::muted));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyText_->setObjectName(QStringLiteral("expenses_empty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(emptyText_);
    emptyLayout->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText_);
    emptyLayout->addStretch(1);
    // The order of these four calls fixes the stack's indexes: 0 loading, 1 failed, 2 empty, 3
    // rows. showMember() and showRows() switch by the numbers 0, 2 and 3, so a view inserted in
    // between would shift them.
    views_->addWidget(loading);
    views_->addWidget(errorView_);
    views_->addWidget(scrolling(empty));
    views_->addWidget(frame_->rowsView());

    // 1.4 The page bar.
    connect(pager_, &Pager::previousPage, this, [this] { goToPage(key_.page - 1); });
    connect(pager_, &Pager::nextPage, this, [this] { goToPage(key_.page + 1); });

    frame_->layOut(views_, chips);

    // 1.5 "Add expense", floating at the bottom end corner.
    connect(add_, &QPushButton::clicked, this, [this] {
        // The list does not wait: the form's invalidation after a create reloads it.
        runDetached(openExpenseForm(container_, this), QStringLiteral("expenses:add"));
    });

    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showAddButton(); });
    // Texts come first, while view_ is still loading, so retranslateList() does not call
    // showMember() before a page is selected. It also gives the add button its first visibility.
    // select() then subscribes and draws.
    retranslateList();
    select(key_);
}

ExpensesScreen::~ExpensesScreen() = default;

// Starts again at page 1, since the page number in view belonged to the previous result; the
// status filter is kept.
void ExpensesScreen::submitSearch()
{
    select(ExpensesPageKey(1, search_->text(), key_.status));
}

// Uses the search from the current key, not the text in the field, so words typed but not
// submitted do not take effect when a pill is clicked. The pills are set here because a new key
// does not update them by itself.
void ExpensesScreen::filter(std::optional<QString> status)
{
    for (auto& [value, pill] : filters_)
        pill->setSelected(value == status);
    select(ExpensesPageKey(1, key_.search, std::move(status)));
}

// Does no range check of its own: showMember() tells the pager whether a previous and a next page
// exist.
void ExpensesScreen::goToPage(qint64 page)
{
    select(ExpensesPageKey(page, key_.search, key_.status));
}

// Only invalidates the provider of the current key. The subscription and drawn_ stay, so rows in
// view are not cleared here.
void ExpensesScreen::refresh()
{
    container_.invalidate(expensesPageProvider(key_));
}

// Replaces the subscription with one for the new key, so later changes are followed for that page.
// Resetting drawn_ makes the next rows be built afresh. The direct showMember() at the end draws
// what the provider holds now, be it a page or still loading, instead of waiting for a change.
void ExpensesScreen::select(ExpensesPageKey key)
{
    key_ = std::move(key);
    drawn_.reset();
    // A failed load is shown here, not logged.
    member_ = container_.listen(
        expensesPageProvider(key_), [this](const auto*, const auto&) { showMember(); }, false,
        [this](std::exception_ptr) { showMember(); });
    showMember();
}

void ExpensesScreen::showMember()
{
    const state::AsyncValue<Page<Json>> value = container_.read(expensesPageProvider(key_));
    // The order of the tests decides what a reload looks like. An error wins, also while a retry
    // is loading after a failure, so the error view does not flicker to the ring. Next comes a
    // value, which keeps the old rows visible while a newer page loads. The ring is left for a
    // first load with neither.
    if (value.isError() || (value.isLoading() && value.hasError())) {
        view_ = View::failed;
        drawn_.reset();
        errorView_->setError(value.error());
        views_->setCurrentWidget(errorView_);
        pager_->clear();
    } else if (value.hasValue()) {
        showRows(value.sharedValue());
        const Page<Json>& page = *value.valueOrNull();
        // The last two arguments say whether there is a page before and after: page 1 of 3 gives
        // false and true, page 3 of 3 true and false, and a single page false for both.
        pager_->setPages(page.currentPage, page.lastPage, page.currentPage > 1, page.currentPage < page.lastPage);
    } else {
        view_ = View::loading;
        views_->setCurrentIndex(0);
        pager_->clear();
    }
    frame_->placeAddButton();
}

// Draws a loaded page as the empty text or as a banner and tiles. Taking the shared pointer lets
// drawn_ hold the page and compare it by identity, without comparing contents.
void ExpensesScreen::showRows(const std::shared_ptr<const Page<Json>>& page)
{
    const AppLocalizations l10n = l10nOf(this);
    if (page->items.empty()) {
        view_ = View::empty;
        drawn_ = page;
        // Tells an empty result of a search or filter apart from having no expenses to list.
        const bool narrowed = !key_.search.isEmpty() || key_.status.has_value();
        emptyText_->setText(l10n.t(narrowed ? QStringLiteral("No expenses found") : QStringLiteral("No expenses yet")));
        views_->setCurrentIndex(2);
        return;
    }
    view_ = View::rows;
    views_->setCurrentIndex(3);
    // The same page object is already in the rows, as when a notification arrives during a reload;
    // rebuilding would only discard and recreate the tiles. The view was switched above, so
    // returning here still leaves the rows in front.
    if (drawn_ == page)
        return;
    drawn_ = page;
    frame_->clearRows();
    // Added before the tiles so that it heads the list; there is none when nothing on the page is
    // owed.
    if (QWidget* owing = banner(*page))
        frame_->addRow(owing);
    int index = 0;
    for (const Json& expense : page->items)
        frame_->addRow(row(expense, index++));
}

// Adds up the positive due amounts of this page and returns null when there are none. Dues of 40,
// 0 and 12.5 give 52.5, written in the style of the first positive one. The style pointer refers
// into the page, so it is valid only while the page lives, which covers this call.
QWidget* ExpensesScreen::banner(const Page<Json>& page)
{
    double owed = 0;
    const Json* style = nullptr;
    for (const Json& expense : page.items) {
        const Json& due = jsonMember(expense, "due_amount");
        const double amount = _amountOf(due);
        if (amount <= 0)
            continue;
        owed += amount;
        if (!style)
            style = &due;
    }
    if (!style)
        return nullptr;
    const AppLocalizations l10n = l10nOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("expenses_banner"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the box itself; a bare rule would pass on to the
    // labels inside.
    box->setStyleSheet(QStringLiteral("#expenses_banner { background: %1; }").arg(_tintFor(QColor::fromRgba(kStatusRed)).name()));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    const QColor red = QColor::fromRgba(kStatusRed);
    layout->addWidget(glyphLabel(glyphs::errorOutline, 22, red));
    // The sum covers only the loaded page, so it is called a total only when that page is the last
    // and first at once.
    auto* label = new QLabel(l10n.t(page.lastPage == 1 ? QStringLiteral("Total outstanding")
                                                       : QStringLiteral("Outstanding on this page")));
    label->setObjectName(QStringLiteral("expenses_banner.label"));
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = red, .size = 14, .weight = 600}).applyTo(label);
    auto* sum = new QLabel(leftToRight(_clientMoney(owed, *style)));
    sum->setObjectName(QStringLiteral("expenses_banner.sum"));
    sum->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = red, .size = 15, .weight = 700}).applyTo(sum);
    layout->addWidget(label, 1);
    layout->addWidget(sum);
    return box;
}

QWidget* ExpensesScreen::row(const Json& expense, int index)
{
    const AppLocalizations l10n = l10nOf(this);
    const Json& idValue = jsonMember(expense, "id");
    // An id that is missing or not an integer becomes 0.
    const qint64 id = idValue.is_number_integer() ? idValue.get<qint64>() : 0;
    // The tile keeps its own copy of the expense, because the page it came from may be released
    // once another is drawn.
    auto* tile = new RowTile([this, id, expense] {
        runDetached(openExpenseDetail(container_, this, id, expense), QStringLiteral("expenses:detail"));
    });
    const QString name = QStringLiteral("expense_row.%1").arg(index);
    tile->setObjectName(name);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);

    // Leading: the status colour's badge.
    const QColor color = _payStatusColor(expense);
    QColor faint = color;
    faint.setAlphaF(0.12f);
    QLabel* badge = glyphLabel(glyphs::payments, 22, color);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the 12% alpha, which the default name() would drop, leaving a solid badge. A
    // radius of 20 on a 40 by 40 label makes a circle.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(faint.name(QColor::HexArgb)));
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel;
    title->setText(_titleOf(expense));
    title->setObjectName(name + QStringLiteral(".title"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 500}).applyTo(title);
    texts->addWidget(title);
    auto* subtitle = new ElidedLabel;
    subtitle->setText(joinPresent({fstr(expense, "expense_date"), nameOf(expense, "supplier"), nameOf(expense, "branch")}));
    subtitle->setObjectName(name + QStringLiteral(".subtitle"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(subtitle);
    texts->addWidget(subtitle);
    const Json& due = jsonMember(expense, "due_amount");
    // Settled expenses get no due line, by the same above-zero test that banner() uses for its
    // sum.
    if (_amountOf(due) > 0) {
        QLabel* dueLabel = richLine(name + QStringLiteral(".due"));
        dueLabel->setText(dueLine(l10n, _fmtMoney(due)));
        TilloraType::text({.size = 13}).applyTo(dueLabel);
        texts->addWidget(dueLabel);
    }
    layout->addLayout(texts, 1);

    // End: the total above the status pill.
    auto* end = new QVBoxLayout;
    end->setSpacing(4);
    auto* total = new QLabel(leftToRight(_fmtMoney(jsonMember(expense, "total"))));
    total->setObjectName(name + QStringLiteral(".total"));
    total->setTextFormat(Qt::PlainText);
    total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(total);
    TiloStatusChip* chip = paymentStatusChip(expense, l10n);
    chip->setObjectName(name + QStringLiteral(".status"));
    end->addWidget(total, 0, Qt::AlignTrailing);
    end->addWidget(chip, 0, Qt::AlignTrailing);
    layout->addLayout(end);
    return tile;
}

// Runs on a permission change and from retranslateList(). The button is placed again afterwards.
void ExpensesScreen::showAddButton()
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    add_->setVisible(allowed(rights, QStringLiteral("expenses"), QStringLiteral("create")));
    frame_->placeAddButton();
}

void ExpensesScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslateList();
}

void ExpensesScreen::retranslateList()
{
    const AppLocalizations l10n = l10nOf(this);
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search")) + QStringLiteral(" — ") + l10n.t(QStringLiteral("Expenses"))
                                + QStringLiteral("…"));
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    // Index i names the same filter in both lists, because the constructor filled filters_ by
    // walking kFilters.
    for (size_t i = 0; i < filters_.size(); ++i)
        filters_[i].second->setText(l10n.t(QString::fromLatin1(kFilters[i].label)));
    add_->setText(l10n.t(QStringLiteral("Add expense")));
    // The rows carry translated words: draw them again.
    drawn_.reset();
    // While loading there are no rows to redraw. In the other views showMember() sets the texts
    // again, and the reset above gets it past the check for an already drawn page.
    if (view_ != View::loading)
        showMember();
    showAddButton();
}

}  // namespace tillora::expenses
