/*
 * Lays out and drives the register's order column: quick actions, order lines, notes, discount or
 * voucher, sums and the order's buttons. The constructor creates and connects the widgets.
 * showState stores the latest state, and redraw derives labels, visibility and enabled flags from
 * it together with busy_, holding_ and discountMode_. redraw begins with arrange, which moves
 * shared parts between the footer and the scroll area, and ends with publishHandlers, which offers
 * pay and send elsewhere while their buttons are enabled. Button work runs in detached tasks, so
 * it can still be going on when the panel is deleted.
 */
#include "ui/pos/totals_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/held_carts.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/action_button.h"
#include "ui/pos/cash_movement_action.h"
#include "ui/pos/held_orders_dialog.h"
#include "ui/pos/icon_tile.h"
#include "ui/pos/invoice_rows.h"
#include "ui/pos/option_toggle.h"
#include "ui/pos/order_panel.h"
#include "ui/pos/pos_actions.h"
#include "ui/pos/pos_register_handlers.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Used as both minimum and maximum, so the menu keeps this height within the scrolling content.
constexpr int kEmbeddedMenuHeight = 420;
// Also the width of the square clear button, and the height of pay when it shares a row with the
// total.
constexpr int kButtonHeight = 56;
constexpr int kPayHeight = 64;
// Shared by the scrolled content and the footer, so that their edges line up.
constexpr int kSide = 16;
// Cash offline needs a shift: the warning's dark amber.
constexpr QRgb kDarkAmber = 0xFF8A5A00;

}  // namespace

// The widgets are created without this panel as parent and join it as the layouts take them in.
// unpinnedSlot_ and scrollActionsSlot_ are empty layouts that mark a place; arrange fills them
// when parts have to scroll.
TotalsPanel::TotalsPanel(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      handlers_(container.read(posRegisterHandlersProvider)),
      scroll_(new QScrollArea),
      column_(nullptr),
      inner_(nullptr),
      order_(new OrderPanel(container)),
      cashWarning_(new QLabel),
      notesLabel_(new QLabel),
      notes_(new QPlainTextEdit),
      discountToggle_(new OptionToggle(glyphs::percent, {})),
      voucherToggle_(new OptionToggle(glyphs::confirmationNumber, {})),
      discountRow_(new QWidget),
      discounts_(new QComboBox),
      removeDiscount_(new QToolButton),
      voucherRow_(new QWidget),
      voucher_(new QLineEdit),
      applyVoucher_(new QPushButton),
      unpinnedSlot_(new QVBoxLayout),
      invoice_(new InvoiceRowsView),
      held_(new QPushButton),
      scrollActionsSlot_(new QVBoxLayout),
      rule_(makeDivider()),
      footer_(new QVBoxLayout),
      pinnedRule_(makeDivider()),
      totalRow_(new QWidget),
      totalLabel_(new QLabel),
      totalValue_(new QLabel),
      actionsRow_(new QWidget),
      pay_(new ActionButton(glyphs::payments, colors::color(colors::primary), true)),
      send_(new ActionButton(glyphs::kitchen, colors::color(colors::ink))),
      hold_(new ActionButton(glyphs::inventory2, std::nullopt)),
      clear_(new ActionButton(glyphs::deleteOutline, std::nullopt))
{
    setObjectName(QStringLiteral("pos_totals_panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_->setObjectName(QStringLiteral("pos_totals_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 12);
    column_->setSpacing(12);
    // column_ has no side margins, so an embedded menu can run from edge to edge. inner_ brings
    // the margins for the rest.
    inner_ = new QVBoxLayout;
    inner_->setContentsMargins(kSide, 4, kSide, 0);
    inner_->setSpacing(16);

    // Quick actions: four equal tiles, always on.
    auto* quick = new QHBoxLayout;
    quick->setSpacing(8);
    // This order matters: the connections below and the labels in retranslate reach the tiles by
    // their index in quick_. Moving an entry means changing those two places as well.
    const std::pair<char16_t, const char*> actions[] = {{glyphs::tableRestaurant, "pos_quick_tables"},
                                                         {glyphs::receiptLong, "pos_quick_orders"},
                                                         {glyphs::currencyExchange, "pos_quick_cash_movement"},
                                                         {glyphs::pointOfSale, "pos_quick_drawer"}};
    for (const auto& [glyph, name] : actions) {
        auto* tile = new IconTile(glyph, {});
        tile->setObjectName(QLatin1String(name));
        tile->setMinimumHeight(56);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        quick->addWidget(tile, 1);
        quick_.push_back(tile);
    }
    connect(quick_[0], &QAbstractButton::clicked, this,
            [this] { runDetached(PosActions(container_, this).openTables(), QStringLiteral("register tables")); });
    connect(quick_[1], &QAbstractButton::clicked, this,
            [this] { runDetached(PosActions(container_, this).openOrders(), QStringLiteral("register orders")); });
    connect(quick_[2], &QAbstractButton::clicked, this, &TotalsPanel::openCashMovement);
    connect(quick_[3], &QAbstractButton::clicked, this,
            [this] { runDetached(PosActions(container_, this).openDrawer(), QStringLiteral("register drawer")); });
    inner_->addLayout(quick);

    inner_->addWidget(order_);
    connect(order_, &OrderPanel::lineAdded, this, [this](QWidget* row) {
        // The line just rung up comes into view once it is laid out.
        QTimer::singleShot(0, this, [this, row = QPointer<QWidget>(row)] {
            // The row may have been deleted before the timer fires, for instance by a further
            // change to the cart.
            if (row)
                scroll_->ensureWidgetVisible(row, 0, 8);
        });
    });

    // Options column.
    auto* options = new QVBoxLayout;
    options->setSpacing(10);
    cashWarning_->setObjectName(QStringLiteral("pos_cash_warning"));
    cashWarning_->setWordWrap(true);
    TilloraType::text({.color = colors::color(kDarkAmber), .size = 13, .weight = 600}).applyTo(cashWarning_);
    options->addWidget(cashWarning_);
    notesLabel_->setObjectName(QStringLiteral("pos_notes_label"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}).applyTo(notesLabel_);
    options->addWidget(notesLabel_);
    notes_->setObjectName(QStringLiteral("order-notes"));
    // Tab moves on to the next field instead of putting a tab character into the notes.
    notes_->setTabChangesFocus(true);
    const int lineHeight = notes_->fontMetrics().lineSpacing();
    // Room for one to three lines plus a fixed 20: a line spacing of 18 gives a height from 38 to
    // 74.
    notes_->setMinimumHeight(lineHeight + 20);
    notes_->setMaximumHeight(3 * lineHeight + 20);
    options->addWidget(notes_);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(8);
    discountToggle_->setObjectName(QStringLiteral("pos_discount_toggle"));
    voucherToggle_->setObjectName(QStringLiteral("pos_voucher_toggle"));
    // Both toggles write the one flag discountMode_, so they can't both be selected. Clicking the
    // selected toggle again leaves it selected.
    connect(discountToggle_, &QAbstractButton::clicked, this, [this] {
        discountMode_ = true;
        redraw();
    });
    connect(voucherToggle_, &QAbstractButton::clicked, this, [this] {
        discountMode_ = false;
        redraw();
    });
    toggles->addWidget(discountToggle_, 1);
    toggles->addWidget(voucherToggle_, 1);
    options->addLayout(toggles);

    auto* discountLine = new QHBoxLayout(discountRow_);
    discountLine->setContentsMargins(0, 0, 0, 0);
    discountLine->setSpacing(8);
    discounts_->setObjectName(QStringLiteral("pos_discount_picker"));
    discounts_->setMinimumWidth(40);
    // The width follows a set number of characters instead of the longest entry, so a long
    // discount name can't widen the panel.
    discounts_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    discounts_->setMinimumContentsLength(8);
    // `activated` comes from the user's choice alone. redraw also clears, fills and sets the index
    // of this box; with currentIndexChanged those steps would apply discounts by themselves.
    connect(discounts_, &QComboBox::activated, this, [this](int index) {
        const std::optional<qint64> id = discounts_->itemData(index).isValid()
                                             ? std::optional<qint64>(discounts_->itemData(index).toLongLong())
                                             : std::nullopt;
        // redraw stores an invalid QVariant for a discount whose id can't be read; picking such an
        // entry sends nothing.
        if (id)
            runDetached(container_.notifier(posControllerProvider)->applyDiscount(*id),
                        QStringLiteral("register discount"));
    });
    discountLine->addWidget(discounts_, 1);
    removeDiscount_->setObjectName(QStringLiteral("pos_remove_discount"));
    removeDiscount_->setIcon(glyphIcon(glyphs::close, Qt::white));
    removeDiscount_->setIconSize(QSize(18, 18));
    removeDiscount_->setFixedSize(44, 44);
    removeDiscount_->setCursor(Qt::PointingHandCursor);
    removeDiscount_->setStyleSheet(QStringLiteral("QToolButton { background: #D03B3B; border: none; border-radius: 12px; }"));
    connect(removeDiscount_, &QToolButton::clicked, this, [this] {
        runDetached(container_.notifier(posControllerProvider)->removeDiscount(), QStringLiteral("register discount remove"));
    });
    discountLine->addWidget(removeDiscount_);
    options->addWidget(discountRow_);

    auto* voucherLine = new QHBoxLayout(voucherRow_);
    voucherLine->setContentsMargins(0, 0, 0, 0);
    voucherLine->setSpacing(8);
    voucher_->setObjectName(QStringLiteral("pos_voucher_field"));
    voucherLine->addWidget(voucher_, 1);
    applyVoucher_->setObjectName(QStringLiteral("pos_apply_voucher"));
    applyVoucher_->setCursor(Qt::PointingHandCursor);
    connect(applyVoucher_, &QPushButton::clicked, this, [this] {
        // The field keeps its text afterwards.
        runDetached(container_.notifier(posControllerProvider)->applyVoucher(voucher_->text().trimmed()),
                    QStringLiteral("register voucher"));
    });
    voucherLine->addWidget(applyVoucher_);
    options->addWidget(voucherRow_);
    // The place of the invoice rows while they scroll with the content; it is empty while they are
    // pinned in the footer.
    options->addLayout(unpinnedSlot_);
    held_->setObjectName(QStringLiteral("pos_held_orders"));
    held_->setProperty("variant", QStringLiteral("outlined"));
    held_->setIcon(glyphIcon(glyphs::inventory2, colors::color(colors::ink)));
    held_->setCursor(Qt::PointingHandCursor);
    connect(held_, &QPushButton::clicked, this, &TotalsPanel::openHeldOrders);
    options->addWidget(held_);
    inner_->addLayout(options);
    inner_->addLayout(scrollActionsSlot_);
    column_->addLayout(inner_);
    // Spare height collects down here, so the sections above stay packed at the top.
    column_->addStretch(1);
    scroll_->setWidget(content);

    outer->addWidget(rule_);
    auto* footerBox = new QWidget;
    footerBox->setObjectName(QStringLiteral("pos_totals_footer"));
    footerBox->setLayout(footer_);
    footer_->setContentsMargins(kSide, 10, kSide, 12);
    footer_->setSpacing(10);
    outer->addWidget(footerBox);

    // No layout holds the invoice rows until the first arrange, so they get their parent by hand.
    invoice_->setParent(this);
    auto* totalLine = new QHBoxLayout(totalRow_);
    totalLine->setContentsMargins(0, 0, 0, 0);
    totalLine->setSpacing(8);
    totalRow_->setObjectName(QStringLiteral("pos_total_row"));
    totalLabel_->setObjectName(QStringLiteral("pos_total_label"));
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(totalLabel_);
    totalLine->addWidget(totalLabel_);
    totalLine->addStretch(1);
    totalValue_->setObjectName(QStringLiteral("pos_order_total"));
    // As plain text, a "<" or "&" in the formatted total is not read as markup. The fixed
    // direction below keeps the amount from being mirrored in a right-to-left language.
    totalValue_->setTextFormat(Qt::PlainText);
    totalValue_->setLayoutDirection(Qt::LeftToRight);
    TilloraType::brand(24, {.color = colors::color(colors::ink), .weight = 700}).applyTo(totalValue_);
    totalLine->addWidget(totalValue_);

    auto* actionLine = new QHBoxLayout(actionsRow_);
    actionLine->setContentsMargins(0, 0, 0, 0);
    actionLine->setSpacing(8);
    actionsRow_->setObjectName(QStringLiteral("pos_action_row"));
    send_->setObjectName(QStringLiteral("pos_send"));
    hold_->setObjectName(QStringLiteral("pos_hold"));
    clear_->setObjectName(QStringLiteral("pos_clear"));
    clear_->setTone(colors::color(colors::error));
    for (ActionButton* button : {send_, hold_})
        button->setFixedHeight(kButtonHeight);
    clear_->setFixedSize(kButtonHeight, kButtonHeight);
    actionLine->addWidget(send_, 1);
    actionLine->addWidget(hold_, 1);
    actionLine->addWidget(clear_);
    pay_->setObjectName(QStringLiteral("pos_pay"));

    connect(pay_, &QPushButton::clicked, this,
            [this] { runDetached(submit(QStringLiteral("pay_and_fire")), QStringLiteral("register pay")); });
    connect(send_, &QPushButton::clicked, this,
            [this] { runDetached(submit(QStringLiteral("send_to_kitchen")), QStringLiteral("register send")); });
    connect(hold_, &QPushButton::clicked, this,
            [this] { runDetached(holdPressed(), QStringLiteral("register hold")); });
    connect(clear_, &QPushButton::clicked, this,
            [this] { runDetached(PosActions(container_, this).clearCart(), QStringLiteral("register clear")); });

    // Held carts live outside the PosState that showState brings, so the count on the held_ button
    // needs its own subscription. The callback ignores the values it gets, because redraw reads
    // the provider again.
    heldSubscription_ = container_.listen(
        heldCartsProvider,
        [self = QPointer<TotalsPanel>(this)](const std::vector<HeldCart>*, const std::vector<HeldCart>&) {
            if (self)
                self->redraw();
        },
        false);
    // This comes last because it ends in the first redraw, which touches nearly all the widgets
    // set up above. There is no state yet, so pay, send, hold and clear start out disabled.
    retranslate();
}

TotalsPanel::~TotalsPanel()
{
    // The handlers were published under `this`, so they are given back under the same key before
    // the panel is gone.
    handlers_->release(this);
}

// The two layout flags and the state are stored before redraw, since arrange chooses the layout
// from all three. `embeddedMenu` selects the narrow layout and `tall` is one condition for pinned
// invoice rows; in the narrow layout `tall` has no effect.
void TotalsPanel::showState(const PosState& state, bool embeddedMenu, bool tall)
{
    state_ = state;
    embeddedMenu_ = embeddedMenu;
    tall_ = tall;
    order_->showState(state);
    redraw();
}

// Puts the menu at the top of the scrolled content, or just takes out the present one when given
// null. A menu that is taken out keeps its height limits, and it is neither hidden nor given a new
// parent here; its next place is the caller's business.
void TotalsPanel::embedMenu(QWidget* menu)
{
    if (menu_ == menu)
        return;
    // The old menu may already have been moved to another layout, so it is removed only if this
    // column still holds it.
    if (menu_ && menu_->parentWidget() && column_->indexOf(menu_) >= 0)
        column_->removeWidget(menu_);
    menu_ = menu;
    if (menu) {
        menu->setMinimumHeight(kEmbeddedMenuHeight);
        menu->setMaximumHeight(kEmbeddedMenuHeight);
        column_->insertWidget(0, menu);
        menu->show();
    }
}

// Through redraw, busy_ turns off pay, send, hold and clear, and with them the published pay and
// send handlers.
void TotalsPanel::setBusy(bool busy)
{
    busy_ = busy;
    redraw();
}

// Online, a state is enough. Offline, both a register and a session are needed: a known register
// with a null session gives false. Before the first state the answer is false too.
bool TotalsPanel::canTakeCash() const
{
    return state_ && (!state_->offline || (!state_->registerId.is_null() && !state_->sessionId.is_null()));
}

bool TotalsPanel::pinnedRows() const
{
    // Each tax adds to the height of the invoice rows: with three taxes a tall panel still pins
    // them, with four they scroll, which leaves room for the order lines.
    return tall_ && state_ && state_->taxes().size() < 4;
}

// Moves five shared parts among the footer and the two slots. There are three results: narrow,
// wide with pinned invoice rows, and wide with scrolling ones. Parts are moved and never rebuilt,
// so their connections and contents survive.
void TotalsPanel::arrange()
{
    const bool narrow = embeddedMenu_;
    const bool pinned = !narrow && pinnedRows();
    // redraw calls this each time, so an unchanged layout must cost nothing. arranged_ forces the
    // first pass, when the remembered flags don't yet describe a real layout.
    if (arranged_ && narrow == arrangedNarrow_ && pinned == arrangedPinned_)
        return;
    arranged_ = true;
    arrangedNarrow_ = narrow;
    arrangedPinned_ = pinned;
    // removeWidget does nothing for a widget the layout doesn't hold, so each part can be taken
    // out of all three places without recording where it was.
    for (QWidget* part : std::initializer_list<QWidget*>{invoice_, pinnedRule_, totalRow_, actionsRow_, pay_}) {
        footer_->removeWidget(part);
        unpinnedSlot_->removeWidget(part);
        scrollActionsSlot_->removeWidget(part);
    }
    // After a narrow layout one item is left: the row with the total and the pay button, which
    // removeWidget above doesn't look into. Deleting a layout item doesn't delete its widgets, so
    // totalRow_ and pay_ live on and can be placed again.
    while (QLayoutItem* item = footer_->takeAt(0))
        delete item;
    if (narrow) {
        // One row at the foot: the total and the pay button, in equal halves;
        // send, hold and clear at the end of the scroll area.
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(totalRow_, 1);
        pay_->setFixedHeight(kButtonHeight);
        row->addWidget(pay_, 1);
        footer_->addLayout(row);
        scrollActionsSlot_->addWidget(actionsRow_);
        unpinnedSlot_->addWidget(invoice_);
        pinnedRule_->hide();
    } else {
        if (pinned) {
            footer_->addWidget(invoice_);
            footer_->addWidget(pinnedRule_);
            pinnedRule_->show();
        } else {
            unpinnedSlot_->addWidget(invoice_);
            pinnedRule_->hide();
        }
        footer_->addWidget(totalRow_);
        footer_->addWidget(actionsRow_);
        pay_->setFixedHeight(kPayHeight);
        footer_->addWidget(pay_);
    }
    // A widget given a new parent is hidden until it is shown. pinnedRule_ is left out because the
    // branches above have decided on it.
    for (QWidget* part : std::initializer_list<QWidget*>{invoice_, totalRow_, actionsRow_, pay_})
        part->show();
}

// Works everything out afresh from the stored fields, so a change sets its field and then calls
// this. It may run before the first showState, hence the checks of state_ throughout.
void TotalsPanel::redraw()
{
    arrange();
    const AppLocalizations l10n = l10nOf(this);
    const bool hasItems = state_ && state_->cartMap().hasLines();
    const bool editing = state_ && !state_->editOrderId.is_null();
    const bool updating = state_ && state_->cartUpdating;
    const bool cash = canTakeCash();

    // canTakeCash is also false while there is no state, and that is no reason to warn.
    cashWarning_->setVisible(state_ && !cash);
    discountToggle_->setSelected(discountMode_);
    voucherToggle_->setSelected(!discountMode_);
    discountRow_->setVisible(discountMode_);
    voucherRow_->setVisible(!discountMode_);

    // Offered discounts; offline only those with a plain number for a value.
    Json offered = Json::array();
    if (state_) {
        for (const Json& discount : state_->configList("discounts")) {
            if (state_->offline && !jsonMember(discount, "value").is_number())
                continue;
            offered.push_back(discount);
        }
    }
    // redraw runs after many kinds of change, so the picker is refilled only when the offered list
    // differs. Filling it each time would replace the entries while the cashier may have the list
    // open.
    if (offered != discountList_) {
        discountList_ = offered;
        discounts_->clear();
        for (const Json& discount : offered) {
            const std::optional<qint64> id = cloudNumberTruncated(&jsonMember(discount, "id"));
            discounts_->addItem(jsonText(jsonMember(discount, "name")), id ? QVariant(*id) : QVariant());
        }
    }
    const Json* applied = state_ ? state_->discount() : nullptr;
    const std::optional<qint64> appliedId = applied ? cloudNumberTruncated(&jsonMember(*applied, "id")) : std::nullopt;
    // findData gives -1 when the applied discount isn't among the offered ones. An index of -1
    // brings back the placeholder text, as it does when no discount is applied. A choice that was
    // not taken over is thus undone at the next redraw.
    discounts_->setCurrentIndex(appliedId ? discounts_->findData(QVariant(*appliedId)) : -1);
    discounts_->setEnabled(hasItems);
    removeDiscount_->setVisible(applied != nullptr);
    applyVoucher_->setEnabled(hasItems);

    if (state_)
        invoice_->showRows(invoiceRows(*state_, l10n));
    // The text is empty before the first state. While the cart is updating, a notice replaces the
    // sum, so no total that may be out of date is shown.
    totalValue_->setText(!state_ ? QString()
                         : updating ? l10n.t(QStringLiteral("Updating total\u2026"))
                                    : state_->fmt("total"));

    const std::size_t heldCount = container_.read(heldCartsProvider).size();
    held_->setVisible(heldCount > 0);
    held_->setText(l10n.t(QStringLiteral("Held Orders")) + QStringLiteral(" (%1)").arg(heldCount));

    // A set editOrderId means the cart belongs to an existing order. Only the wording of these two
    // buttons changes; a click passes on the same action name in both cases.
    pay_->setLabel(l10n.t(editing ? QStringLiteral("Update & Pay") : QStringLiteral("Pay & Fire")));
    send_->setLabel(l10n.t(editing ? QStringLiteral("Update Order") : QStringLiteral("Send To Kitchen")));
    hold_->setLabel(l10n.t(QStringLiteral("Hold Order")));
    pay_->setBusy(busy_);
    // Pay alone also depends on canTakeCash: offline without a session it is disabled, while send
    // and hold remain usable for a cart with lines.
    pay_->setEnabled(hasItems && !busy_ && cash);
    send_->setEnabled(hasItems && !busy_);
    // holding_ blocks a second press while the first one is still parking the cart.
    hold_->setEnabled(hasItems && !busy_ && !holding_);
    clear_->setEnabled(hasItems && !busy_);
    // This has to follow the setEnabled calls, because publishHandlers reads the flags from the
    // buttons.
    publishHandlers();
}

// Passes on what the pay and send buttons would do, for use from outside the panel. A disabled
// button gives an empty handler, so the outside way in follows the same conditions as the click.
// The handlers hold a guarded pointer and do nothing once the panel is gone.
void TotalsPanel::publishHandlers()
{
    const QPointer<TotalsPanel> self(this);
    PosRegisterHandlers::Handler pay;
    PosRegisterHandlers::Handler kitchen;
    if (pay_->isEnabled()) {
        pay = [self] {
            if (self)
                runDetached(self->submit(QStringLiteral("pay_and_fire")), QStringLiteral("register pay"));
        };
    }
    if (send_->isEnabled()) {
        kitchen = [self] {
            if (self)
                runDetached(self->submit(QStringLiteral("send_to_kitchen")), QStringLiteral("register send"));
        };
    }
    handlers_->publish(this, std::move(pay), std::move(kitchen));
}

QCoro::Task<> TotalsPanel::holdPressed()
{
    // runHold gets a guarded pointer because the panel can be deleted while the hold is awaited;
    // it reaches the members through `self` throughout.
    return runHold(QPointer<TotalsPanel>(this));
}

QCoro::Task<> TotalsPanel::runHold(QPointer<TotalsPanel> self)
{
    if (!self || !self->state_)
        co_return;
    // An edited order is held through the submission; a new one is parked here.
    if (!self->state_->editOrderId.is_null()) {
        // Pay and send use this same submission under other action names. Nothing after the wait
        // touches the panel, so `self` needs no second check here.
        QCoro::Task<> submitting = self->submit(QStringLiteral("hold_order"));
        co_await std::move(submitting);
        co_return;
    }
    // Set and drawn before the wait, so the hold button is already disabled when control returns
    // to the event loop.
    self->holding_ = true;
    self->redraw();
    QCoro::Task<bool> holding = PosActions(self->container_, self).hold();
    const bool parked = co_await std::move(holding);
    // The wait may have outlasted the panel, so `self` is checked again before its members are
    // touched.
    if (!self)
        co_return;
    self->holding_ = false;
    // The notes went with the parked cart. When hold() answers false, the text stays for the
    // cashier to use.
    if (parked)
        self->notes_->clear();
    self->redraw();
}

void TotalsPanel::openHeldOrders()
{
    OverlayHost* host = overlayHostFor(this);
    // The host is checked before the dialog is created, so there is no dialog left over without a
    // place to show it.
    if (!host)
        return;
    auto* dialog = new HeldOrdersDialog(container_, this);
    // Without a parent, the dialog is no longer deleted along with the panel; the host receives it
    // as a widget of its own.
    dialog->setParent(nullptr);
    runDetached(host->showDialog(dialog), QStringLiteral("held orders"));
}

void TotalsPanel::openCashMovement()
{
    // The namespace is needed: inside the class the bare name finds this method, which takes no
    // arguments.
    runDetached(tillora::openCashMovement(container_, this), QStringLiteral("register cash movement"));
}

// Sets the texts that depend on the language alone. Those that also depend on the state, such as
// the pay label or the held count, come from redraw, which therefore runs at the end.
void TotalsPanel::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    // In the order of quick_, as filled by the constructor; both have four entries.
    const char* quickLabels[] = {"Table Viewer", "Orders", "Cash Movement", "Open Drawer"};
    for (std::size_t i = 0; i < quick_.size(); ++i)
        quick_[i]->setLabel(l10n.t(QLatin1String(quickLabels[i])));
    cashWarning_->setText(l10n.t(QStringLiteral("Connect and open a shift before taking cash offline.")));
    notesLabel_->setText(l10n.t(QStringLiteral("Notes")));
    notes_->setAccessibleName(l10n.t(QStringLiteral("Notes")));
    discountToggle_->setLabel(l10n.t(QStringLiteral("Discount")));
    voucherToggle_->setLabel(l10n.t(QStringLiteral("Voucher")));
    discounts_->setPlaceholderText(l10n.t(QStringLiteral("Discount")));
    voucher_->setPlaceholderText(l10n.t(QStringLiteral("Voucher code")));
    applyVoucher_->setText(l10n.t(QStringLiteral("Apply")));
    totalLabel_->setText(l10n.t(QStringLiteral("Total")));
    clear_->setToolTip(l10n.t(QStringLiteral("Clear")));
    redraw();
}

void TotalsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new locale is the one change that needs new texts; the base class has handled the event by
    // then.
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

}  // namespace tillora
