/*
 * Shows one expense with its totals, facts and payments, and lets a permitted user record a
 * payment. The page can open with a record handed in by its caller, which is drawn at once while
 * runLoad fetches the full one; redraw then picks ring, error pane or content from expense_,
 * loading_ and loadError_. Two counters, loads_ and payments_, decide whether a reply that arrives
 * late may still be used. Both coroutines hold the page through a QPointer and check it again
 * after each wait.
 */
#include "ui/admin/expenses/expense_detail_screen.h"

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
#include "data/admin/value_text.h"
#include "data/expenses/expense_page.h"
#include "data/expenses/expense_values.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "data/user_permissions.h"
#include "http/url_path.h"
#include "ui/admin/error_view.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/expenses/expense_money.h"
#include "ui/admin/expenses/expense_status.h"
#include "ui/admin/expenses/record_payment_dialog.h"
#include "ui/admin/status_pill.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora::expenses {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kFactLabelWidth = 130;
const char* const kOfflineSentence = "Expenses are online-only — connect to view them.";

// Null becomes an empty string, which the callers below treat as "leave this part out".
QString textOf(const Json& value)
{
    return value.is_null() ? QString() : valueText(value);
}

// Reads the name inside a nested object such as category or supplier; a value that is not an
// object gives an empty string, so its row disappears.
QString nameOf(const Json& object, const char* key)
{
    const Json& entry = jsonMember(object, key);
    return entry.is_object() ? textOf(jsonMember(entry, "name")) : QString();
}

QFrame* card(const char* name)
{
    auto* frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    frame->setProperty("tilloraRole", QStringLiteral("card"));
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

// Forces plain text because many values, such as notes, come from the cloud: a note reading
// "<b>10</b>" is shown with its tags instead of turning bold.
QLabel* plainLabel(const QString& text, const TextStyle& style, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    style.applyTo(label);
    return label;
}

// A small grey label above a bold value (left to right).
QWidget* stat(const QString& label, const QString& value, QRgb color, const QString& name)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(plainLabel(label, TilloraType::text({.color = colors::color(colors::muted), .size = 12})));
    // The value is wrapped left to right so that the parts of an amount keep their order in a
    // right-to-left layout.
    layout->addWidget(plainLabel(leftToRight(value),
                                 TilloraType::text({.color = QColor::fromRgba(color), .size = 16, .weight = 700}),
                                 name));
    return box;
}

// The host is looked up before the page is created, so without a host nothing is allocated and the
// task simply ends. The container is held by reference and has to outlive the task.
QCoro::Task<> openDetail(state::Container& container, QWidget* context, qint64 id, std::optional<Json> expense)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return;
    auto* page = new ExpenseDetailScreen(container, id, std::move(expense));
    co_await host->showPage(page);
}

}  // namespace

// Builds the fixed frame once: a stack of ring, error pane and scroll area, with the payment bar
// below it. The cards inside column_ are not made here; drawExpense makes them anew on each
// redraw.
ExpenseDetailScreen::ExpenseDetailScreen(state::Container& container, qint64 id, std::optional<Json> expense,
    QWidget* parent)
    : PageOverlay(QString(), new QWidget, parent),
      container_(container),
      id_(id),
      expense_(std::move(expense)),
      refresh_(barIconButton(QStringLiteral("expense_detail_refresh"), glyphs::refresh)),
      stack_(new QStackedWidget),
      ring_(new ProgressRing(colors::color(colors::primary), 32, 3.0)),
      errorView_(new ErrorView(QString::fromUtf8(kOfflineSentence), QStringLiteral("expense_detail"))),
      scroll_(new QScrollArea),
      column_(nullptr),
      bottomBar_(new QWidget),
      record_(new QPushButton)
{
    setObjectName(QStringLiteral("expense_detail"));
    setSurfaceColor(colors::color(colors::page));
    addBarAction(refresh_);
    connect(refresh_, &QToolButton::clicked, this, &ExpenseDetailScreen::load);
    auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 reloads only while the focus is on this page or one of its children, so it does not fire
    // for other widgets in the window.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &ExpenseDetailScreen::load);

    auto* outer = new QVBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ring_->setObjectName(QStringLiteral("expense_detail_loading"));
    // Added first because redraw selects the ring by index 0.
    stack_->addWidget(centredRing(ring_));
    stack_->addWidget(errorView_);
    connect(errorView_, &ErrorView::retry, this, &ExpenseDetailScreen::load);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget;
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(24, 16, 24, 24);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("expense_detail_column"));
    column->setMaximumWidth(kColumnWidth);
    centring->addWidget(column, 1);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    scroll_->setWidget(area);
    stack_->addWidget(scroll_);
    outer->addWidget(stack_, 1);

    // The bottom bar: a full-width "Record payment".
    bottomBar_->setObjectName(QStringLiteral("expense_detail_bottom"));
    auto* barLayout = new QHBoxLayout(bottomBar_);
    barLayout->setContentsMargins(24, 10, 24, 14);
    record_->setObjectName(QStringLiteral("expense_record_payment"));
    record_->setIcon(glyphIcon(glyphs::pointOfSale, Qt::white));
    record_->setIconSize(QSize(20, 20));
    record_->setFixedHeight(52);
    record_->setCursor(Qt::PointingHandCursor);
    barLayout->addWidget(record_);
    outer->addWidget(bottomBar_);
    connect(record_, &QPushButton::clicked, this,
            [this] { runDetached(recordPayment(), QStringLiteral("expense-detail:payment")); });

    // A change of permissions redraws just the button bar, without a new request. The handle is
    // kept in a member so that the subscription lasts as long as the page needs it.
    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showRecordButton(); });
    // Draws the record that was passed in, or the ring if there was none, before the request
    // starts.
    redraw();
    load();
}

ExpenseDetailScreen::~ExpenseDetailScreen() = default;

// Either right is enough: receiving payments or approving expenses. Rights are read afresh on each
// call, so nothing has to be kept in step here.
bool ExpenseDetailScreen::mayRecordPayment() const
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    return allowed(rights, QStringLiteral("expenses"), QStringLiteral("receive_payment"))
           || allowed(rights, QStringLiteral("expenses"), QStringLiteral("approve"));
}

void ExpenseDetailScreen::load()
{
    runDetached(runLoad(QPointer<ExpenseDetailScreen>(this)), QStringLiteral("expense-detail:load"));
}

// Fetches the expense and decides whether the reply still counts. Each run takes a number from
// loads_: if F5 is pressed during load 1, load 2 raises the counter to 2, and reply 1 finds 1 != 2
// and is dropped. Clearing loading_ is then left to load 2.
QCoro::Task<> ExpenseDetailScreen::runLoad(QPointer<ExpenseDetailScreen> self)
{
    if (!self || !self->isShown())
        co_return;
    // 1.
    const quint64 load = ++self->loads_;
    // Remembers how many payments had been recorded when the request went out, for the comparison
    // after the reply.
    const quint64 payments = self->payments_;
    self->loading_ = true;
    // The old error is cleared before the redraw, so a retry shows the ring instead of the
    // previous failure.
    self->loadError_ = nullptr;
    self->redraw();
    // 2.
    const std::shared_ptr<ApiClient> client = self->container_.read(apiClientProvider);
    const QString path = UrlPath(QStringLiteral("accounting/expenses")).segment(self->id_).text();
    std::optional<Json> record;
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> request = client->get(path);
        Json reply = co_await std::move(request);
        // Thrown inside the try so that a malformed reply takes the same path as a failed request.
        if (!reply.is_object())
            throw ReplyShapeError("the expense came back in a form the till cannot read");
        record = std::move(reply);
    } catch (const std::exception&) {
        // Kept in a variable because the page must be checked for being alive before the failure
        // can be stored in it.
        failure = std::current_exception();
    }
    if (!self || !self->isShown() || load != self->loads_)
        co_return;  // gone, or a later load is running: that one is shown
    self->loading_ = false;
    // If payments_ was 0 at the start and is 1 now, this reply may predate the payment; success
    // and failure are both ignored and the record from the payment stays. The loading flag is
    // cleared either way.
    if (payments == self->payments_) {
        // 3-4. A payment recorded meanwhile is newer than this reply.
        if (record) {
            self->expense_ = std::move(record);
            self->loaded_ = true;
        } else {
            // expense_ and loaded_ are left alone, so a failed refresh keeps the data already on
            // screen. With no expense yet, redraw shows the error pane.
            self->loadError_ = failure;
        }
    }
    self->redraw();
}

QCoro::Task<> ExpenseDetailScreen::recordPayment()
{
    return runRecordPayment(QPointer<ExpenseDetailScreen>(this));
}

// Runs the payment dialog and applies its result. recording_ allows one dialog at a time, and
// there has to be an expense to pay, so a click without one does nothing.
QCoro::Task<> ExpenseDetailScreen::runRecordPayment(QPointer<ExpenseDetailScreen> self)
{
    // 1.
    if (!self || !self->expense_ || self->recording_ || !self->isShown())
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    self->recording_ = true;
    // 2.
    auto* dialog = new RecordPaymentDialog(self->container_, *self->expense_);
    // A weak handle, because the page may be destroyed while the dialog is open and its container_
    // member could then no longer be read.
    const state::WeakContainer container = self->container_.weak();
    QCoro::Task<std::optional<Json>> asking = host->showDialog(dialog);
    const std::optional<Json> result = co_await std::move(asking);
    // Reset before the result is looked at, so cancelling the dialog leaves the button usable.
    if (self)
        self->recording_ = false;
    if (!result)
        co_return;  // 4.
    // 3. The payment is recorded whatever the page does now.
    if (container)
        invalidateExpensePages(*container);
    if (!self || !self->isShown())
        co_return;
    // Makes any load still in flight ignore its reply. It must precede the load() below, which
    // takes the new count as its own starting point and so can store what it fetches.
    ++self->payments_;
    // A reply with an id is taken as the updated expense and replaces the current one. loaded_
    // then depends on whether it carries a payments array.
    if (!jsonMember(*result, "id").is_null()) {
        self->expense_ = *result;
        self->loaded_ = jsonMember(*result, "payments").is_array();
    }
    // The host is looked up again because the page may have left it during the wait.
    if (OverlayHost* shown = overlayHostFor(self))
        shown->notices()->showNotice(
            {.text = l10nOf(self).t(QStringLiteral("Payment recorded")), .tone = NoticeTone::success});
    if (jsonMember(*result, "id").is_null()) {
        // A reply that is not the expense: keep the one on screen and ask for it.
        self->load();
    } else {
        self->redraw();
    }
}

// Chooses what the stack shows. An expense wins over both loading and error, so a refresh never
// hides it behind the ring or the error pane; those two appear only while expense_ is empty.
// Having neither an expense nor an error counts as loading.
void ExpenseDetailScreen::redraw()
{
    retranslate();  // the title follows the expense
    if (!expense_) {
        if (loading_ || !loadError_) {
            stack_->setCurrentIndex(0);
        } else {
            errorView_->setError(loadError_);
            stack_->setCurrentWidget(errorView_);
        }
    } else {
        drawExpense(*expense_);
        stack_->setCurrentWidget(scroll_);
    }
    showRecordButton();
}

// Empties the column and rebuilds it from the given record, so no widget pointers from an earlier
// draw are kept or updated.
void ExpenseDetailScreen::drawExpense(const Json& expense)
{
    // Let go later: the button that asked for this redraw may be among them.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Takes the old card off the page at once, since deleteLater leaves it alive until
            // control returns to the event loop and it would otherwise still be visible beside the
            // new one.
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete the widget.
        // The trailing stretch is an item without a widget, so this is all it needs.
        delete item;
    }
    column_->addWidget(header(expense));
    column_->addWidget(facts(expense));
    column_->addWidget(payments(expense));
    // Takes up the spare height so that the cards stay at the top of a tall window.
    column_->addStretch(1);
}

// Builds the top card: status pills, the large total, then paid and due. The second pill appears
// only when the expense has a status label.
QWidget* ExpenseDetailScreen::header(const Json& expense)
{
    const AppLocalizations l10n = l10nOf(this);
    QFrame* box = card("expense_detail_header");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    TiloStatusChip* payment = paymentStatusChip(expense, l10n);
    payment->setObjectName(QStringLiteral("expense_detail_payment_status"));
    pills->addWidget(payment);
    if (const QString status = textOf(jsonMember(expense, "status_label")); !status.isEmpty()) {
        TiloStatusChip* chip = statusChip(status, QColor::fromRgba(kStatusSlate));
        chip->setObjectName(QStringLiteral("expense_detail_status"));
        pills->addWidget(chip);
    }
    pills->addStretch(1);
    layout->addLayout(pills);
    QLabel* total = plainLabel(leftToRight(_fmtMoney(jsonMember(expense, "total"))),
                               TilloraType::brand(26, {.color = colors::color(colors::ink), .weight = 600}),
                               QStringLiteral("expense_detail_total"));
    // The side is chosen by hand and made absolute. Without AlignAbsolute, Qt would mirror the
    // flag in a right-to-left layout and undo the choice.
    total->setAlignment((l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(total);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(32);
    const Json& due = jsonMember(expense, "due_amount");
    figures->addWidget(stat(l10n.t(QStringLiteral("Paid")), _fmtMoney(jsonMember(expense, "paid_amount")), kStatusGreen,
                            QStringLiteral("expense_detail_paid")));
    // Red while anything is owed; a due amount of 0 or below is green, like the paid figure.
    figures->addWidget(stat(l10n.t(QStringLiteral("Due")), _fmtMoney(due), _amountOf(due) > 0 ? kStatusRed : kStatusGreen,
                            QStringLiteral("expense_detail_due")));
    figures->addStretch(1);
    layout->addLayout(figures);
    return box;
}

// Turns the record into label and value rows in a fixed order and drops the empty ones, so the
// card contains only what is known about this expense.
QWidget* ExpenseDetailScreen::facts(const Json& expense)
{
    const AppLocalizations l10n = l10nOf(this);
    const Json& tax = jsonMember(expense, "tax_amount");
    // The English labels serve twice: as the source text for translation and as the end of the
    // object name, as in "expense_fact.Due date". Names therefore stay the same in every language,
    // and renaming a label changes both. A tax of 0 is turned into an empty string so that its row
    // is skipped.
    const std::pair<const char*, QString> rows[] = {
        {"Amount", _fmtMoney(jsonMember(expense, "amount"))},
        {"Tax amount", _amountOf(tax) > 0 ? _fmtMoney(tax) : QString()},
        {"Category", nameOf(expense, "category")},
        {"Supplier", nameOf(expense, "supplier")},
        {"Branch", nameOf(expense, "branch")},
        {"Expense date", textOf(jsonMember(expense, "expense_date"))},
        {"Due date", textOf(jsonMember(expense, "due_date"))},
        {"Payment method", textOf(jsonMember(expense, "payment_method_label"))},
        {"Payment source", _sourceLabel(jsonMember(expense, "source"), jsonMember(expense, "source_label"), l10n)},
        {"Reference", textOf(jsonMember(expense, "reference"))},
        {"Notes", textOf(jsonMember(expense, "notes"))},
        {"Approved by", nameOf(expense, "approved_by")},
        {"Created", textOf(jsonMember(expense, "created_at"))},
    };
    // Every value from the start edge, whatever script it is written in.
    const Qt::Alignment start = (l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop;
    QFrame* box = card("expense_detail_facts");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 6, 20, 6);
    layout->setSpacing(0);
    bool first = true;
    for (const auto& [label, value] : rows) {
        if (value.isEmpty())
            continue;
        // The divider goes before a row, not after it, so skipped rows leave no stray lines: with
        // no tax, Amount is followed by one divider and then Category.
        if (!first)
            layout->addWidget(makeDivider());
        first = false;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 10, 0, 10);
        row->setSpacing(12);
        QLabel* caption = plainLabel(l10n.t(QString::fromLatin1(label)),
                                     TilloraType::text({.color = colors::color(colors::muted), .size = 13}));
        caption->setFixedWidth(kFactLabelWidth);
        caption->setAlignment(start);
        QLabel* shown = plainLabel(value, TilloraType::text({.color = colors::color(colors::ink), .size = 14}),
                                   QStringLiteral("expense_fact.") + QString::fromLatin1(label));
        shown->setWordWrap(true);
        shown->setAlignment(start);
        row->addWidget(caption);
        row->addWidget(shown, 1);
        layout->addLayout(row);
    }
    return box;
}

// Builds the payments section in one of four forms: ring, failure with a retry, an empty note, or
// the list. The first two apply only while loaded_ is false, so a reload after a full record keeps
// the list visible.
QWidget* ExpenseDetailScreen::payments(const Json& expense)
{
    const AppLocalizations l10n = l10nOf(this);
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("expense_payments"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(l10n.t(QStringLiteral("Payments")),
                                 TilloraType::brand(16, {.color = colors::color(colors::ink), .weight = 700})));
    // A record handed in by the caller does not set loaded_, so its payments are not relied on
    // while the full record is being fetched.
    if (!loaded_ && loading_) {
        // 7.1.
        auto* ring = new ProgressRing(colors::color(colors::primary), 24, 2.5);
        ring->setObjectName(QStringLiteral("expense_payments_loading"));
        layout->addWidget(ring, 0, Qt::AlignHCenter);
        return section;
    }
    // Reached when the expense itself can be shown but the full record failed to load, which is
    // why the failure stays inside this section.
    if (!loaded_ && loadError_) {
        // 7.2.
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(l10n.t(QStringLiteral("Could not load payments")),
                                  TilloraType::text({.color = colors::color(colors::muted), .size = 14}),
                                  QStringLiteral("expense_payments_error")));
        auto* retry = new QPushButton(l10n.t(QStringLiteral("Retry")));
        retry->setObjectName(QStringLiteral("expense_payments_retry"));
        retry->setProperty("variant", QStringLiteral("text"));
        connect(retry, &QPushButton::clicked, this, &ExpenseDetailScreen::load);
        row->addWidget(retry);
        row->addStretch(1);
        layout->addLayout(row);
        return section;
    }
    // 7.3.
    const Json& list = jsonMember(expense, "payments");
    // The type is checked before the size, so a missing or oddly shaped member also reads as no
    // payments.
    if (!list.is_array() || list.empty()) {
        layout->addWidget(plainLabel(l10n.t(QStringLiteral("No payments recorded yet")),
                                     TilloraType::text({.color = colors::color(colors::muted), .size = 14}),
                                     QStringLiteral("expense_payments_empty")));
        return section;
    }
    QFrame* box = card("expense_payments_card");
    auto* tiles = new QVBoxLayout(box);
    tiles->setContentsMargins(16, 4, 16, 4);
    tiles->setSpacing(0);
    int index = 0;
    for (const Json& payment : list) {
        if (index > 0)
            tiles->addWidget(makeDivider());
        // The index is raised here, after the divider check above has used it: the first payment
        // gets no divider and is named "expense_payment.0", and its parts add suffixes such as
        // ".amount".
        const QString name = QStringLiteral("expense_payment.%1").arg(index++);
        auto* tile = new QWidget;
        tile->setObjectName(name);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(12);
        QLabel* badge = glyphLabel(glyphs::check, 16, QColor::fromRgba(kStatusGreen));
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        // The radius is half of the 28 pixel size, which makes the badge a circle.
        badge->setStyleSheet(QStringLiteral("background: #E3F5EC; border-radius: 14px;"));
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* first = new QHBoxLayout;
        first->setSpacing(10);
        first->addWidget(plainLabel(leftToRight(_fmtMoney(jsonMember(payment, "amount"))),
                                    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 700}),
                                    name + QStringLiteral(".amount")));
        const TextStyle small = TilloraType::text({.color = colors::color(colors::muted), .size = 12});
        if (const QString method = textOf(jsonMember(payment, "method_label")); !method.isEmpty())
            first->addWidget(plainLabel(method, small, name + QStringLiteral(".method")));
        const Json& source = jsonMember(payment, "source");
        if (const QString label = _sourceLabel(source, jsonMember(payment, "source_label"), l10n); !label.isEmpty()) {
            // The string check comes first, so the value is read as text only when it is text. Any
            // other source with a label gets the building icon.
            const bool drawer = source.is_string() && source.get<std::string>() == "cashier_drawer";
            QLabel* icon = glyphLabel(drawer ? glyphs::pointOfSale : glyphs::business, 14, colors::color(colors::muted));
            icon->setObjectName(name + (drawer ? QStringLiteral(".drawer_icon") : QStringLiteral(".building_icon")));
            first->addWidget(icon);
            auto* sourceLabel = new ElidedLabel;
            sourceLabel->setText(label);
            sourceLabel->setObjectName(name + QStringLiteral(".source"));
            small.applyTo(sourceLabel);
            // The source takes the remaining width and is cut short when it does not fit, so a
            // long label does not push the amount out of view.
            first->addWidget(sourceLabel, 1);
        } else {
            // Without a source label nothing else would fill the line, so the stretch keeps the
            // amount and method at the start.
            first->addStretch(1);
        }
        texts->addLayout(first);
        const QStringList parts = {textOf(jsonMember(payment, "paid_at")), nameOf(payment, "created_by"),
                                   textOf(jsonMember(payment, "notes"))};
        QStringList present;
        // Empty parts are removed before joining, so a payment with a date and a note but no
        // creator reads "date · note" without a doubled dot. If all three are empty, there is no
        // second line.
        for (const QString& part : parts) {
            if (!part.isEmpty())
                present << part;
        }
        if (!present.isEmpty()) {
            QLabel* second = plainLabel(present.join(QStringLiteral(" · ")), small, name + QStringLiteral(".subtitle"));
            second->setAlignment((l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
            texts->addWidget(second);
        }
        row->addLayout(texts, 1);
        tiles->addWidget(tile);
    }
    layout->addWidget(box);
    return section;
}

// Shows the bar only when an expense is present, the user may record payments and something is
// still due; an expense with 0 due has no button. The test for an expense comes first because the
// last condition dereferences it. The text is set here too, so a redraw after a language change
// also translates the button.
void ExpenseDetailScreen::showRecordButton()
{
    const bool shown = expense_ && mayRecordPayment() && _amountOf(jsonMember(*expense_, "due_amount")) > 0;
    record_->setText(l10nOf(this).t(QStringLiteral("Record payment")));
    bottomBar_->setVisible(shown);
}

// Uses a general title until a record has arrived, which is why redraw refreshes the title each
// time.
QString ExpenseDetailScreen::titleText(const AppLocalizations& l10n) const
{
    return expense_ ? _titleOf(*expense_) : l10n.t(QStringLiteral("Expense"));
}

void ExpenseDetailScreen::changeEvent(QEvent* event)
{
    PageOverlay::changeEvent(event);
    // column_ is null until the constructor has built the scroll area, and redraw would use it, so
    // an earlier event is ignored. The cards hold translated text, so they are rebuilt as a whole.
    if (event->type() == QEvent::LocaleChange && column_)
        redraw();
}

// Public entry to the page. Passing a record lets the page show something at once; without one it
// starts with the ring. The returned task finishes when the host's showPage does.
QCoro::Task<> openExpenseDetail(state::Container& container, QWidget* context, qint64 id, std::optional<Json> expense)
{
    return openDetail(container, context, id, std::move(expense));
}

}  // namespace tillora::expenses
