/*
 * Lets the user enter a new expense and posts it. The page shows a ring or an error until the
 * form's metadata arrives, then builds the inputs from it once. From then on the inputs write into
 * draft_, and refresh() redraws whatever depends on the draft and on the stored errors. Submitting
 * checks the draft, locks the inputs through saving_ and sends the body; success refreshes the
 * expense pages and closes the page with true, while a failure unlocks the form and shows the
 * errors. Widgets of the form exist only once drawn_ is set, so code that touches them checks it
 * first or runs after such a check.
 */
#include "ui/admin/expenses/expense_form_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/expenses/expense_page.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "ui/admin/date_field.h"
#include "ui/admin/error_view.h"
#include "ui/admin/expenses/expense_money.h"
#include "ui/admin/expenses/payment_source_field.h"
#include "ui/admin/form_error.h"
#include "ui/admin/form_number.h"
#include "ui/admin/list_parts.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora::expenses {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kGap = 16;

// The dash is not ASCII, so the text has to be read with fromUtf8(), not fromLatin1().
const char* const kOfflineSentence = "Expenses are online-only — connect to view them.";

QLabel* captionLabel()
{
    auto* caption = new QLabel;
    caption->setTextFormat(Qt::PlainText);
    TilloraType::brand(13, {.color = colors::color(colors::muted), .weight = 500}).applyTo(caption);
    return caption;
}

QLabel* errorLabel(const char* name)
{
    // Starts hidden, so an empty label takes no room in the column until showError() has something
    // to say.
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::error), .size = 13}).applyTo(label);
    label->hide();
    return label;
}

// A number input: decimals, written left to right in either language.
QLineEdit* numberInput(const char* name)
{
    auto* input = new QLineEdit;
    input->setObjectName(QString::fromLatin1(name));
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    input->setLayoutDirection(Qt::LeftToRight);
    return input;
}

void showError(QLabel* label, const std::optional<QString>& error, const AppLocalizations& l10n)
{
    // Errors are stored as source texts and translated only here, so a redraw after a language
    // change shows them in the new language.
    label->setText(error ? l10n.t(*error) : QString());
    label->setVisible(error.has_value());
}

}  // namespace

ExpenseFormScreen::ExpenseFormScreen(state::Container& container, QWidget* parent)
    : PageOverlay(QStringLiteral("Add expense"), new QStackedWidget, parent),
      container_(container),
      body_(static_cast<QStackedWidget*>(content())),
      ring_(new ProgressRing(colors::color(colors::primary), 32, 3.0)),
      errorView_(new ErrorView(QString::fromUtf8(kOfflineSentence), QStringLiteral("expense_form_meta")))
{
    setObjectName(QStringLiteral("expense_form"));
    setSurfaceColor(colors::color(colors::page));
    // Set before the form is drawn: the date field starts from it, and it belongs to the untouched
    // state that isDirty() compares with.
    draft_.expenseDate = Clock::current().now().date();

    ring_->setObjectName(QStringLiteral("expense_form_loading"));
    // The ring has to be added first, because showMeta() selects it by index 0.
    body_->addWidget(centredRing(ring_));
    body_->addWidget(errorView_);
    // Retry only invalidates the provider; the listener below then brings the new state to
    // showMeta().
    connect(errorView_, &ErrorView::retry, this, [this] { container_.invalidate(expenseFormMetaProvider); });

    // A failed load is shown here, not logged.
    meta_ = container_.listen(
        expenseFormMetaProvider, [this](const auto*, const auto&) { showMeta(); }, false,
        [this](std::exception_ptr) { showMeta(); });
    // Draws the present state at once, so metadata that is already loaded brings up the form
    // without waiting for a change.
    showMeta();
    retranslate();
}

ExpenseFormScreen::~ExpenseFormScreen() = default;

void ExpenseFormScreen::showMeta()
{
    // The form is built once. Later changes of the metadata are ignored, as a rebuild would
    // replace the inputs the user is filling in.
    if (drawn_)
        return;
    const state::AsyncValue<Json> value = container_.read(expenseFormMetaProvider);
    // Data is looked at before the error, so a value that holds data is drawn whatever else it
    // reports.
    if (const Json* meta = value.dataOrNull()) {
        drawForm(*meta);
    } else if (value.isError()) {
        errorView_->setError(value.error());
        body_->setCurrentWidget(errorView_);
    } else {
        body_->setCurrentIndex(0);
    }
}

// Builds a dropdown from the list under `key` and ties it to one optional field of the draft.
// `field` is kept by the handler, so it must point at something that lives as long as the page,
// such as a member of draft_.
QComboBox* ExpenseFormScreen::metaDropdown(const Json& meta, const char* key, const char* name,
    std::optional<QString>* field)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    // Row 0 stands for "nothing chosen". It is there even when the metadata has no usable list, so
    // the field can simply be left unset.
    combo->addItem(QStringLiteral("—"));
    if (const auto choices = _options(jsonMember(meta, key))) {
        for (const Choice& choice : *choices)
            combo->addItem(choice.label, choice.value);
    }
    // Connected after the rows are added: the first addItem() moves the index from -1 to 0, which
    // would otherwise call refresh() while the form is half built.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field](int index) {
        // Index -1 (no row) and 0 (the dash) both clear the field. Changes during a save are
        // dropped, so the draft stays as it was sent.
        if (saving_)
            return;
        *field = index <= 0 ? std::nullopt : std::optional<QString>(combo->itemData(index).toString());
        refresh();
    });
    // Collected so that setSaving() can lock the dropdowns together.
    dropdowns_.push_back(combo);
    return combo;
}

void ExpenseFormScreen::drawForm(const Json& meta)
{
    // From here on refresh() and isDirty() take the form as complete, so no handler that calls
    // them may fire until the widgets below exist.
    drawn_ = true;
    auto* area = new QWidget;
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(24, 24, 24, 32);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("expense_form_column"));
    column->setMaximumWidth(kColumnWidth);
    centring->addWidget(column, 1);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    QScrollArea* scroll = scrolling(area);

    const auto caption = [this](const char* text, bool optional) {
        QLabel* label = captionLabel();
        // Only the source text is stored here; retranslateForm() puts the visible text on the
        // label, now and after each language change.
        captions_.push_back({label, QString::fromUtf8(text), optional});
        column_->addWidget(label);
    };
    const auto gap = [this] { column_->addSpacing(kGap); };

    // 1-3. Amount, tax and the total line.
    caption("Amount", false);
    amount_ = numberInput("expense_amount");
    column_->addWidget(amount_);
    amountError_ = errorLabel("expense_amount_error");
    column_->addWidget(amountError_);
    gap();
    caption("Tax amount", true);
    tax_ = numberInput("expense_tax");
    column_->addWidget(tax_);
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("expense_total"));
    // refresh() fills this label with markup, so the text it inserts has to be escaped there.
    total_->setTextFormat(Qt::RichText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(total_);
    column_->addWidget(total_);
    gap();
    // 4. What it was for.
    caption("Category", true);
    column_->addWidget(metaDropdown(meta, "categories", "expense_category", &draft_.category));
    gap();
    caption("Supplier", true);
    column_->addWidget(metaDropdown(meta, "suppliers", "expense_supplier", &draft_.supplier));
    gap();
    caption("Branch", true);
    column_->addWidget(metaDropdown(meta, "branches", "expense_branch", &draft_.branch));
    gap();
    // 5-6. Dates.
    expenseDate_ = new DateField(QStringLiteral("expense_date"), draft_.expenseDate, [this](QDate date) {
        draft_.expenseDate = date;
        refresh();
    });
    column_->addWidget(expenseDate_);
    gap();
    // Starts without a date, so the draft has no due date, and the body no "due_date", until one
    // is picked.
    dueDate_ = new DateField(QStringLiteral("expense_due_date"), std::nullopt, [this](QDate date) {
        draft_.dueDate = date;
        refresh();
    });
    column_->addWidget(dueDate_);
    gap();
    // 7-9.
    caption("Payment method", true);
    column_->addWidget(metaDropdown(meta, "payment_methods", "expense_payment_method", &draft_.paymentMethod));
    gap();
    caption("Reference", true);
    reference_ = new QLineEdit;
    reference_->setObjectName(QStringLiteral("expense_reference"));
    column_->addWidget(reference_);
    gap();
    caption("Notes", true);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("expense_notes"));
    // Tab moves on to the next input instead of typing a tab character.
    notes_->setTabChangesFocus(true);
    // Three lines of text plus 20 pixels: a line spacing of 17 gives a height of 71.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 20);
    column_->addWidget(notes_);
    gap();
    // 10. The payment status.
    statusHeading_ = new QLabel;
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 600}).applyTo(statusHeading_);
    column_->addWidget(statusHeading_);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Choice& choice : _statusOptions(jsonMember(meta, "payment_statuses"))) {
        // Copied because the pill's callback runs long after the loop's `choice` has gone.
        const QString value = choice.value;
        auto* pill = new TiloPill(choice.label, draft_.paymentStatus == value, [this, value] { setStatus(value); });
        pill->setObjectName(QStringLiteral("expense_status.") + value);
        flow->addWidget(pill);
        // The choice stays with its pill: refresh() needs its value to mark the selected one,
        // retranslateForm() its label.
        statusChips_.emplace_back(choice, pill);
    }
    column_->addWidget(chips);
    gap();
    // 11. The paid amount of a partial payment.
    paidArea_ = new QWidget;
    // Caption, input, error and the gap below share one widget, so hiding it leaves no empty space
    // in the column.
    auto* paidLayout = new QVBoxLayout(paidArea_);
    paidLayout->setContentsMargins(0, 0, 0, kGap);
    paidLayout->setSpacing(6);
    QLabel* paidCaption = captionLabel();
    // Registered by hand, since the caption() helper would add the label to the main column
    // instead of this area.
    captions_.push_back({paidCaption, QStringLiteral("Paid amount"), false});
    paidAmount_ = numberInput("expense_paid_amount");
    paidAmountError_ = errorLabel("expense_paid_amount_error");
    paidLayout->addWidget(paidCaption);
    paidLayout->addWidget(paidAmount_);
    paidLayout->addWidget(paidAmountError_);
    column_->addWidget(paidArea_);
    // 12. Where the money came from.
    source_ = new PaymentSourceField(_sourceOptions(jsonMember(meta, "payment_sources")), draft_.source,
                                     [this](const QString& value) {
                                         if (saving_)
                                             return;
                                         draft_.source = value;
                                         // Choosing a source answers its error at once. Typing an
                                         // amount does not clear the amount errors; they stay
                                         // until the next submit, or, for the paid amount, a
                                         // change of status.
                                         errors_.source.reset();
                                         refresh();
                                     });
    column_->addWidget(source_);
    column_->addSpacing(kGap);
    // 13. The general error.
    generalLabel_ = errorLabel("expense_form_error");
    TilloraType::text({.color = colors::color(colors::error), .size = 14}).applyTo(generalLabel_);
    column_->addWidget(generalLabel_);
    column_->addSpacing(12);
    // 14. "Create".
    submit_ = new BusyButton(glyphs::save);
    submit_->setObjectName(QStringLiteral("expense_form_submit"));
    // A click handler cannot await the task, so it runs detached, under a name of its own.
    connect(submit_, &QPushButton::clicked, this, [this] { runDetached(submit(), QStringLiteral("expense-form:create")); });
    column_->addWidget(submit_);
    column_->addStretch(1);

    // Typing redraws the form: the total line, the conditional inputs, the leave guard.
    const auto typed = [this](QString ExpenseDraft::*text, QLineEdit* input) {
        // The pointer to member lets one handler serve the four line edits. The notes need their
        // own below, because QPlainTextEdit::textChanged carries no text.
        connect(input, &QLineEdit::textChanged, this, [this, text](const QString& value) {
            draft_.*text = value;
            refresh();
        });
    };
    typed(&ExpenseDraft::amount, amount_);
    typed(&ExpenseDraft::tax, tax_);
    typed(&ExpenseDraft::paidAmount, paidAmount_);
    typed(&ExpenseDraft::reference, reference_);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        draft_.notes = notes_->toPlainText();
        refresh();
    });

    body_->addWidget(scroll);
    body_->setCurrentWidget(scroll);
    // Taken once the draft holds its starting values and before the user can type, so the preset
    // date and status do not count as changes.
    pristine_ = payload().dump();
    retranslateForm();
    refresh();
}

void ExpenseFormScreen::setStatus(const QString& status)
{
    if (saving_)
        return;
    draft_.paymentStatus = status;
    // Both errors depend on the status, so they may no longer apply; an error on the amount stays.
    errors_.paidAmount.reset();
    errors_.source.reset();
    refresh();
}

bool ExpenseFormScreen::isDirty() const
{
    // Compares request bodies rather than counting edits, so a change that is taken back makes the
    // page clean again. Before the form is drawn there is nothing to lose and no pristine_ to
    // compare with.
    return drawn_ && payload().dump() != pristine_;
}

QString ExpenseFormScreen::errorText() const
{
    // isVisibleTo() asks about the label within this page, so the answer does not depend on
    // whether the page itself is on screen.
    return generalLabel_ && generalLabel_->isVisibleTo(this) ? generalLabel_->text() : QString();
}

// Brings the widgets in line with draft_, errors_ and generalError_. It checks no input itself, so
// typing does not raise new errors; those come from runSubmit().
void ExpenseFormScreen::refresh()
{
    if (!drawn_)
        return;
    const AppLocalizations l10n = l10nOf(this);
    // The line appears only when tax adds something to a readable amount: 100 with a tax of 15
    // shows a total of 115, while a blank tax or 0 hides it.
    const bool showTotal = readFormNumber(draft_.tax).has_value() && _taxNum(draft_).get<double>() > 0
                           && _amountNum(draft_).has_value();
    if (showTotal) {
        const Json style = {{"formatted", ""}, {"currency", ""}, {"precision", 2}};
        // The two character references are Unicode isolates that keep the figure left to right
        // inside right-to-left text. The three-argument arg() replaces in one pass, so a percent
        // sign in an inserted text is not taken for a placeholder.
        total_->setText(QStringLiteral("<span style=\"color:%1; font-weight:400\">%2</span>&#x2066;%3&#x2069;")
                            .arg(colors::color(colors::muted).name(),
                                 (l10n.t(QStringLiteral("Total")) + QStringLiteral(": ")).toHtmlEscaped(),
                                 _clientMoney(_total(draft_), style).toHtmlEscaped()));
    }
    total_->setVisible(showTotal);
    for (auto& [choice, pill] : statusChips_)
        pill->setSelected(choice.value == draft_.paymentStatus);
    paidArea_->setVisible(draft_.paymentStatus == QLatin1String("partially_paid"));
    // Shown for "paid" as well as "partially_paid", unlike the paid amount. A hidden source keeps
    // its choice in the draft and shows it again when the status returns.
    source_->setVisible(_recordsMoney(draft_));
    source_->setChosen(draft_.source);
    source_->setError(errors_.source);
    showError(amountError_, errors_.amount, l10n);
    showError(paidAmountError_, errors_.paidAmount, l10n);
    showError(generalLabel_, generalError_, l10n);
}

// Locks or unlocks the inputs around a request. It uses the form's widgets unchecked, so it may
// only run once the form is drawn; runSubmit() makes sure of that.
void ExpenseFormScreen::setSaving(bool saving)
{
    saving_ = saving;
    for (QWidget* input : std::initializer_list<QWidget*>{amount_, tax_, reference_, notes_, paidAmount_})
        input->setEnabled(!saving);
    for (QComboBox* combo : dropdowns_)
        combo->setEnabled(!saving);
    for (auto& [choice, pill] : statusChips_)
        pill->setEnabled(!saving);
    expenseDate_->setBusy(saving);
    dueDate_->setBusy(saving);
    source_->setFieldEnabled(!saving);
    submit_->setBusy(saving);
}

QCoro::Task<> ExpenseFormScreen::submit()
{
    // The coroutine is static and gets a QPointer, so it can tell after a wait whether the page
    // still exists; a plain `this` could be dangling by then.
    return runSubmit(QPointer<ExpenseFormScreen>(this));
}

QCoro::Task<> ExpenseFormScreen::runSubmit(QPointer<ExpenseFormScreen> self)
{
    // 1-2.
    if (!self || !self->drawn_ || self->saving_ || !self->isShown())
        co_return;
    // Replaces the whole set of errors, so those of an earlier attempt do not linger.
    self->errors_ = _validate(self->draft_);
    if (!self->errors_.valid()) {
        self->refresh();
        co_return;
    }
    // 3-4.
    self->setSaving(true);
    self->generalError_.reset();
    self->refresh();
    // The container, client and body are taken before the wait, because the page may be destroyed
    // during it and `self` must not be needed to finish the request.
    const state::WeakContainer container = self->container_.weak();
    const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
    const Json body = self->payload();
    // Empty means the request succeeded; both handlers below set it, even when no single field is
    // to blame.
    std::optional<ExpenseErrors> refused;
    std::optional<QString> general;
    try {
        QCoro::Task<Json> request = client->create(QStringLiteral("accounting/expenses"), body);
        co_await std::move(request);
    } catch (const ApiException& error) {
        // 6.
        refused = ExpenseErrors{.amount = _fieldError(error, "amount"),
                                .paidAmount = _fieldError(error, "paid_amount"),
                                .source = _fieldError(error, "source")};
        // No error for the three fields shown here means the reply's own message must carry the
        // reason, for example when only "category_id" was refused.
        if (refused->valid())
            general = error.message();
    } catch (const std::exception& error) {
        // 7.
        refused = ExpenseErrors{};
        general = QString::fromUtf8(error.what());
    }
    if (!refused) {
        // 5. The list under the page is current even when the page has gone.
        if (container)
            invalidateExpensePages(*container);
        // The host and the language are both found through the page, so the notice is shown before
        // accept() closes it.
        if (self && self->isShown()) {
            if (OverlayHost* host = overlayHostFor(self))
                host->notices()->showNotice(
                    {.text = l10nOf(self).t(QStringLiteral("Expense created")), .tone = NoticeTone::success});
            // This value is the result openExpenseForm() waits for. The inputs stay locked, so a
            // second click cannot create the expense twice.
            self->accept(true);
        }
        co_return;
    }
    // With the page gone there is nowhere left to show the failure.
    if (!self || !self->isShown())
        co_return;
    // The draft is untouched, so the user can correct the input and submit again.
    self->setSaving(false);
    self->errors_ = *refused;
    self->generalError_ = general;
    self->refresh();
}

void ExpenseFormScreen::requestBack()
{
    // The decision may come after the page has gone, so the callback holds a QPointer instead of
    // `this`.
    leave_.leave(
        this, isDirty(),
        [self = QPointer<ExpenseFormScreen>(this)](UnsavedDecision decision) { return discardOrSave(self, decision); },
        QStringLiteral("expense-form:leave"));
}

QString ExpenseFormScreen::titleText(const AppLocalizations& l10n) const
{
    return l10n.t(QStringLiteral("Add expense"));
}

void ExpenseFormScreen::changeEvent(QEvent* event)
{
    PageOverlay::changeEvent(event);
    // Before the form is drawn its labels do not exist; drawForm() calls retranslateForm() itself
    // when they do.
    if (event->type() == QEvent::LocaleChange && drawn_)
        retranslateForm();
}

// Sets the texts from the stored source texts, not from what the labels show, so it can run any
// number of times.
void ExpenseFormScreen::retranslateForm()
{
    const AppLocalizations l10n = l10nOf(this);
    // Adds the translated "optional" in brackets: "Tax amount" reads "Tax amount (optional)" in
    // English.
    const auto label = [&l10n](const QString& text, bool optional) {
        QString shown = l10n.t(text);
        if (optional)
            shown += QStringLiteral(" (") + l10n.t(QStringLiteral("optional")) + u')';
        return shown;
    };
    for (const Caption& caption : captions_)
        caption.label->setText(label(caption.text, caption.optional));
    expenseDate_->setCaption(label(QStringLiteral("Expense date"), false));
    dueDate_->setCaption(label(QStringLiteral("Due date"), true));
    statusHeading_->setText(l10n.t(QStringLiteral("Payment status")));
    // Only a choice marked ownText goes through the translations; the label of any other is shown
    // as it is.
    for (auto& [choice, pill] : statusChips_)
        pill->setText(choice.ownText ? l10n.t(choice.label) : choice.label);
    submit_->setLabel(l10n.t(QStringLiteral("Create")));
    // The total line and the error texts are translated in refresh(), so it has to follow.
    refresh();
}

QCoro::Task<bool> openExpenseForm(state::Container& container, QWidget* context)
{
    OverlayHost* host = overlayHostFor(context);
    // Without an overlay host the page cannot be shown, which counts as nothing created.
    if (!host)
        co_return false;
    auto* form = new ExpenseFormScreen(container);
    const std::optional<bool> created = co_await host->showPage(form);
    // A page closed without a result, as when the user leaves it, also gives false.
    co_return created.value_or(false);
}

}  // namespace tillora::expenses
