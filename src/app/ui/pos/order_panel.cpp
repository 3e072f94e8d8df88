/*
 * Shows the current order and keeps its widgets in step with three sources: the PosState given to
 * showState, the chosen order type and the chosen table. The constructor builds the widgets once
 * and listens to the latter two; showState redraws everything, while a change of type or table
 * refreshes just the chips and the table card. Chips and line rows are reused as long as their ids
 * stay the same. Clicks on the order go to PosActions or a notifier, and the panel draws what the
 * sources then report.
 */
#include "ui/pos/order_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_selected_table.h"
#include "data/repositories/cloud_values.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/pos/cart_line_row.h"
#include "ui/pos/customer_field.h"
#include "ui/pos/icon_tile.h"
#include "ui/pos/order_types.h"
#include "ui/pos/pos_actions.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

QLabel* sectionLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}).applyTo(label);
    return label;
}

QString tableText(const Json& table, const char* key)
{
    const Json& value = jsonMember(table, key);
    return value.is_null() ? QString() : jsonText(value).trimmed();
}

}  // namespace

// chipRow_ and lines_ start null because each layout is created on its host widget in the body.
// Captions are set by the closing call to retranslate, at which point state_ is still empty and
// redraw returns at once.
OrderPanel::OrderPanel(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      heading_(new QLabel),
      banner_(new QFrame),
      bannerText_(new QLabel),
      cancelEdit_(new QPushButton),
      typeLabel_(sectionLabel(QStringLiteral("pos_order_type_label"))),
      chipRow_(nullptr),
      tableCard_(new QFrame),
      tableName_(new QLabel),
      tablePlace_(new QLabel),
      removeTable_(new QToolButton),
      waiters_(new QComboBox),
      customer_(new CustomerField),
      empty_(new QWidget),
      emptyTitle_(new QLabel),
      emptyText_(new QLabel),
      linesBox_(new QWidget),
      lines_(nullptr)
{
    setObjectName(QStringLiteral("pos_order_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    heading_->setObjectName(QStringLiteral("pos_order_heading"));
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(heading_);
    column->addWidget(heading_);

    // While an order is edited: which one, and the way back.
    banner_->setObjectName(QStringLiteral("pos_edit_banner"));
    banner_->setStyleSheet(QStringLiteral("QFrame#pos_edit_banner { background: #EEF0FF; border-radius: 12px; }"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(12, 4, 4, 4);
    bannerRow->addWidget(glyphLabel(glyphs::edit, 18, colors::color(colors::onPrimaryContainer)));
    bannerText_->setObjectName(QStringLiteral("pos_edit_text"));
    bannerText_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::onPrimaryContainer), .size = 14, .weight = 600})
        .applyTo(bannerText_);
    bannerRow->addWidget(bannerText_, 1);
    cancelEdit_->setObjectName(QStringLiteral("pos_cancel_edit"));
    cancelEdit_->setProperty("variant", QStringLiteral("text"));
    cancelEdit_->setCursor(Qt::PointingHandCursor);
    connect(cancelEdit_, &QPushButton::clicked, this, [this] { PosActions(container_, this).cancelEdit(); });
    bannerRow->addWidget(cancelEdit_);
    column->addWidget(banner_);

    column->addWidget(typeLabel_);
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("pos_order_type_chips"));
    chipRow_ = new QHBoxLayout(chips);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(8);
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("pos_order_type_scroll"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Chips are 58 high, which leaves 8 pixels over. Seven chips of 104 with six gaps of 8 take
    // 776 pixels; a narrower panel scrolls sideways.
    chipScroll->setFixedHeight(66);
    chipScroll->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    chipScroll->setWidget(chips);
    column->addWidget(chipScroll);

    // The table of a dine-in order.
    tableCard_->setObjectName(QStringLiteral("pos_table_card"));
    tableCard_->setStyleSheet(QStringLiteral("QFrame#pos_table_card { background: #FFFFFF; border: 1px solid #E6E2DB;"
                                             " border-radius: 12px; }"));
    auto* tableRow = new QHBoxLayout(tableCard_);
    tableRow->setContentsMargins(12, 8, 4, 8);
    tableRow->setSpacing(10);
    tableRow->addWidget(glyphLabel(glyphs::tableRestaurant, 22, colors::color(colors::primary)));
    auto* tableTexts = new QVBoxLayout;
    tableTexts->setSpacing(0);
    tableName_->setObjectName(QStringLiteral("pos_table_name"));
    tableName_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 700}).applyTo(tableName_);
    tableTexts->addWidget(tableName_);
    tablePlace_->setObjectName(QStringLiteral("pos_table_place"));
    tablePlace_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(tablePlace_);
    tableTexts->addWidget(tablePlace_);
    tableRow->addLayout(tableTexts, 1);
    removeTable_->setObjectName(QStringLiteral("pos_remove_table"));
    removeTable_->setIcon(glyphIcon(glyphs::close, colors::color(colors::muted)));
    removeTable_->setIconSize(QSize(18, 18));
    removeTable_->setAutoRaise(true);
    removeTable_->setCursor(Qt::PointingHandCursor);
    connect(removeTable_, &QToolButton::clicked, this,
            [this] { container_.notifier(posSelectedTableProvider)->clear(); });
    tableRow->addWidget(removeTable_);
    column->addWidget(tableCard_);

    // Waiter and customer, side by side.
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    waiters_->setObjectName(QStringLiteral("pos_waiter_picker"));
    waiters_->setFixedHeight(56);
    waiters_->setMinimumWidth(40);
    // Bases the width on six characters instead of the longest waiter name, so a long name in the
    // list does not widen the panel.
    waiters_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    waiters_->setMinimumContentsLength(6);
    // The picker keeps no choice: it always shows its hint.
    connect(waiters_, &QComboBox::activated, this, [this](int) { waiters_->setCurrentIndex(-1); });
    pickers->addWidget(waiters_, 1);
    // PosActions is a temporary that dies with this statement; its coroutine works on its own
    // copy, so the detached task can outlive it.
    connect(customer_, &CustomerField::tapped, this,
            [this] { runDetached(PosActions(container_, this).selectCustomer(), QStringLiteral("register customer")); });
    connect(customer_, &CustomerField::removeRequested, this, [this] {
        runDetached(container_.notifier(posControllerProvider)->removeCustomer(), QStringLiteral("register customer remove"));
    });
    pickers->addWidget(customer_, 1);
    column->addLayout(pickers);

    // The lines, or what to do when there are none.
    empty_->setObjectName(QStringLiteral("pos_cart_empty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->setSpacing(6);
    emptyColumn->addWidget(glyphLabel(glyphs::receiptLong, 40, colors::color(colors::unselectedControl)), 0,
                           Qt::AlignHCenter);
    emptyTitle_->setObjectName(QStringLiteral("pos_cart_empty_title"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(emptyTitle_);
    emptyColumn->addWidget(emptyTitle_);
    emptyText_->setObjectName(QStringLiteral("pos_cart_empty_text"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(emptyText_);
    emptyColumn->addWidget(emptyText_);
    column->addWidget(empty_);

    linesBox_->setObjectName(QStringLiteral("pos_cart_lines"));
    lines_ = new QVBoxLayout(linesBox_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    column->addWidget(linesBox_);

    // The listeners hold a guarded pointer instead of this, so one that runs after the panel is
    // gone finds null and does nothing.
    const QPointer<OrderPanel> self(this);
    // The table card depends on the order type too, so a change of type refreshes both: going from
    // dine_in to takeaway hides the card even if a table is still chosen.
    orderType_ = container_.listen(
        posOrderTypeProvider,
        [self](const QString*, const QString&) {
            if (self) {
                self->syncChips();
                self->syncTable();
            }
        },
        false);
    table_ = container_.listen(
        posSelectedTableProvider,
        [self](const std::optional<Json>*, const std::optional<Json>&) {
            if (self)
                self->syncTable();
        },
        false);
    retranslate();
}

// Keeps a copy, since later refreshes from the listeners or a language change work on state_
// without a new call.
void OrderPanel::showState(const PosState& state)
{
    state_ = state;
    redraw();
}

// The at() lookup relies on order_ and rowsById_ holding the same ids, which syncLines restores
// before it emits lineAdded.
std::vector<CartLineRow*> OrderPanel::rows() const
{
    std::vector<CartLineRow*> rows;
    for (const QString& id : order_)
        rows.push_back(rowsById_.at(id));
    return rows;
}

CartLineRow* OrderPanel::row(const QString& lineId) const
{
    const auto found = rowsById_.find(lineId);
    return found == rowsById_.end() ? nullptr : found->second;
}

void OrderPanel::redraw()
{
    if (!state_)
        return;
    const AppLocalizations l10n = l10nOf(this);
    const bool editing = !state_->editOrderId.is_null();
    banner_->setVisible(editing);
    if (editing) {
        const QString reference = state_->editReferenceNo.value_or(QString());
        bannerText_->setText(l10n.t(QStringLiteral("Editing")) + QLatin1Char(' ') +
                             (reference.isEmpty() ? l10n.t(QStringLiteral("Order")) : reference));
    }
    syncChips();
    syncTable();

    const Json waiters = state_->configList("waiters");
    // Skips the refill while the list is unchanged, so a cart update leaves the picker's entries
    // alone. The count test covers the first run: an empty list could equal the initial
    // waiterList_, and the entry for none would then be missing.
    if (waiters != waiterList_ || waiters_->count() == 0) {
        waiterList_ = waiters;
        waiters_->clear();
        waiters_->addItem(l10n.t(QStringLiteral("\u2014 none \u2014")));
        for (const Json& waiter : waiters)
            waiters_->addItem(jsonText(jsonMember(waiter, "name")), plainText(jsonMember(waiter, "id")));
        waiters_->setCurrentIndex(-1);
    }
    customer_->setCustomer(state_->customer());
    syncLines();
}

// The order type listener can call this before any state has arrived, hence the guard. Chips are
// rebuilt when the enabled ids change; labels and selection are refreshed every time.
void OrderPanel::syncChips()
{
    if (!state_)
        return;
    const std::vector<OrderTypeEntry> enabled = enabledOrderTypes(*state_);
    std::vector<QString> values;
    for (const OrderTypeEntry& entry : enabled)
        values.push_back(entry.value);
    const AppLocalizations l10n = l10nOf(this);
    if (values != chipValues_) {
        // deleteLater waits for the event loop, so a chip whose own click is still being handled
        // stays valid until then.
        for (IconTile* chip : chips_)
            chip->deleteLater();
        chips_.clear();
        // Deletes the layout items, not their widgets, and also removes the old stretch, which
        // would otherwise stay in front of the new chips.
        while (QLayoutItem* item = chipRow_->takeAt(0))
            delete item;
        for (const OrderTypeEntry& entry : enabled) {
            auto* chip = new IconTile(entry.glyph, l10n.t(entry.label));
            chip->setObjectName(QStringLiteral("pos_order_type_") + entry.value);
            chip->setFixedSize(104, 58);
            connect(chip, &QAbstractButton::clicked, this, [this, value = entry.value] {
                runDetached(PosActions(container_, this).setOrderType(value), QStringLiteral("register order type"));
            });
            chipRow_->addWidget(chip);
            chips_.push_back(chip);
        }
        chipRow_->addStretch(1);
        chipValues_ = values;
    }
    const QString current = container_.read(posOrderTypeProvider);
    // chips_ and enabled have the same length and order here, because chipValues_ now equals the
    // enabled ids. Labels are set again since a language change alters them without altering the
    // ids.
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setLabel(l10n.t(enabled[i].label));
        chips_[i]->setSelected(enabled[i].value == current);
    }
}

// The card needs both a chosen table and the type dine_in. On the early return the old texts stay
// in the hidden labels; the call that shows the card again replaces them.
void OrderPanel::syncTable()
{
    const std::optional<Json>& table = container_.read(posSelectedTableProvider);
    const bool shown = table && container_.read(posOrderTypeProvider) == QLatin1String("dine_in");
    tableCard_->setVisible(shown);
    if (!shown)
        return;
    const AppLocalizations l10n = l10nOf(this);
    const QString name = tableText(*table, "name");
    tableName_->setText(name.isEmpty() ? l10n.t(QStringLiteral("Table")) : name);
    QStringList place;
    // Zone Patio and floor 2 give "Patio · 2"; if one is missing the other stands alone without
    // the dot, and with neither the label is hidden.
    for (const char* key : {"zone", "floor"}) {
        const QString part = tableText(*table, key);
        if (!part.isEmpty())
            place << part;
    }
    tablePlace_->setText(place.join(QStringLiteral(" \u00B7 ")));
    tablePlace_->setVisible(!place.isEmpty());
}

// Matches rows to the cart by line id: collects the ids, drops rows of lines that left, updates or
// creates the others, then lays them out again if the order changed. state_ must be set, which
// redraw ensures.
void OrderPanel::syncLines()
{
    const Json& items = state_->items();
    std::vector<QString> order;
    std::map<QString, const Json*> lines;
    for (const Json& line : items) {
        const QString id = plainText(jsonMember(line, "id"));
        // For a repeated id the first line wins, as one id can have one row. The map points into
        // the items of state_, so state_ must not be replaced before this method ends.
        if (lines.contains(id))
            continue;
        order.push_back(id);
        lines[id] = &line;
    }
    // Rows of lines that went.
    for (auto it = rowsById_.begin(); it != rowsById_.end();) {
        // The row is hidden at once because deleteLater leaves it alive until the event loop runs.
        // erase hands back the next iterator, so the loop advances in either branch.
        if (!lines.contains(it->first)) {
            it->second->hide();
            it->second->deleteLater();
            lines_->removeWidget(it->second);
            it = rowsById_.erase(it);
        } else {
            ++it;
        }
    }
    QWidget* added = nullptr;
    for (const QString& id : order) {
        if (CartLineRow* existing = row(id)) {
            existing->setLine(*lines[id]);
            existing->show();
            continue;
        }
        auto* fresh = new CartLineRow(container_, *lines[id], linesBox_);
        rowsById_[id] = fresh;
        // If several lines are new, the last one in cart order is kept and announced.
        added = fresh;
    }
    // A new or removed id always makes the two lists differ, so an update that keeps the same
    // lines in place skips the whole layout step.
    if (order != order_) {
        while (QLayoutItem* item = lines_->takeAt(0))
            delete item;
        // There is one divider fewer than lines; adding 1 on the left avoids subtracting from an
        // unsigned zero. Three lines need two dividers, and spare ones are kept for reuse.
        while (dividers_.size() + 1 < order.size())
            dividers_.push_back(makeDivider());
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0) {
                lines_->addWidget(dividers_[i - 1]);
                dividers_[i - 1]->show();
            }
            lines_->addWidget(rowsById_[order[i]]);
        }
        // Hides the spare dividers. Going from three lines to one starts at 0 and hides both; an
        // empty order is given 0 as well, since size() - 1 would wrap around.
        for (std::size_t i = order.empty() ? 0 : order.size() - 1; i < dividers_.size(); ++i) {
            dividers_[i]->setParent(linesBox_);
            dividers_[i]->hide();
        }
        order_ = order;
    }
    empty_->setVisible(order.empty());
    linesBox_->setVisible(!order.empty());
    // seenLines_ keeps the first fill quiet, so opening the panel on a full cart announces
    // nothing. The signal comes after the layout step, when row() and rows() already match the
    // cart.
    if (added && seenLines_)
        emit lineAdded(added);
    seenLines_ = true;
}

void OrderPanel::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    heading_->setText(l10n.t(QStringLiteral("Order Details")));
    cancelEdit_->setText(l10n.t(QStringLiteral("Cancel edit")));
    typeLabel_->setText(l10n.t(QStringLiteral("Order type")));
    removeTable_->setToolTip(l10n.t(QStringLiteral("Remove table")));
    waiters_->setPlaceholderText(l10n.t(QStringLiteral("Select Waiter")));
    emptyTitle_->setText(l10n.t(QStringLiteral("No Items in the Order")));
    emptyText_->setText(l10n.t(QStringLiteral("Select dishes from the menu to start your order")));
    // Forgets the waiters so that redraw, finding a different list, refills the picker and
    // translates its entry for none.
    waiterList_ = Json();
    redraw();
}

void OrderPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

}  // namespace tillora
