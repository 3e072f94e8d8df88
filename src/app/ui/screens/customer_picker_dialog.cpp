/*
 * Shows the customers of the register and of this till, lets the user search them, and closes with
 * the one picked or added, or with none. Changes of the three watched providers lead to refresh(),
 * which merges the lists, rebuilds the tiles if the merge changed and decides what an empty list
 * means; it ends in showRows(), which applies the search. A keystroke goes straight to showRows().
 * Picking, removing and adding run as detached coroutines that hold the dialog by QPointer,
 * because it may be closed while they wait. busy_ keeps a second action from starting while a
 * customer is attached or removed.
 */
#include "ui/screens/customer_picker_dialog.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/pos/known_customers.h"
#include "data/pos/pos_controller.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/add_customer_dialog.h"
#include "ui/screens/customer_tile.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kMaxWidth = 520;
constexpr int kMaxHeight = 560;

// These English texts are also the keys for translation. They are wrapped in QLatin1String where
// they are used, so they have to stay within Latin-1.
const char* const kNeedsCustomer = "This order needs a customer. Select one or add a new customer.";
const char* const kNotSynced = "This customer has not synced yet. Sync the till, then attach them.";
const char* const kAttachFailed = "Could not attach this customer. Try again.";

// No customer, no id and an id that is not a number all give no value; showRows() then falls back
// on the uuid to find the attached row.
std::optional<qint64> attachedIdOf(const Json* customer)
{
    if (!customer)
        return std::nullopt;
    const Json& id = jsonMember(*customer, "id");
    if (!id.is_number())
        return std::nullopt;
    return id.is_number_integer() ? id.get<qint64>() : qint64(id.get<double>());
}

// Plain text is forced because the label may hold a customer's name: left to itself, QLabel would
// render a name with tags in it as rich text.
QLabel* wrappedLabel(const QString& objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// Builds the fixed widgets from top to bottom, then subscribes and fills them. The texts and the
// hidden error line are set before the first refresh(), which decides what else is visible.
CustomerPickerDialog::CustomerPickerDialog(state::Container& container, QString countryCode, bool requireCustomer,
                                           QWidget* parent)
    : Overlay<Json>(parent), container_(container), countryCode_(std::move(countryCode)),
      requireCustomer_(requireCustomer), title_(new QLabel), add_(new QPushButton), search_(new QLineEdit),
      banner_(new QFrame), bannerTitle_(new QLabel), bannerName_(wrappedLabel(QStringLiteral("customer_picker_attached_name"))),
      remove_(new QToolButton), note_(wrappedLabel(QStringLiteral("customer_picker_note"))),
      errorLine_(wrappedLabel(QStringLiteral("customer_picker_error"))), walkIn_(new CustomerTile),
      bodyStack_(new QStackedWidget), bodyIcon_(new QLabel), bodyTitle_(new QLabel), bodyLine_(new QLabel),
      list_(nullptr)
{
    setObjectName(QStringLiteral("customer_picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(glyphLabel(glyphs::group, 24, colors::color(colors::ink)));
    title_->setObjectName(QStringLiteral("customer_picker_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    header->addWidget(title_, 1);
    add_->setObjectName(QStringLiteral("customer_picker_add"));
    add_->setIcon(glyphIcon(glyphs::personAdd, Qt::white));
    add_->setCursor(Qt::PointingHandCursor);
    connect(add_, &QPushButton::clicked, this, &CustomerPickerDialog::addNew);
    header->addWidget(add_);
    close_ = makeDialogCloseButton(*this, QStringLiteral("customer_picker_close"));
    header->addWidget(close_);
    layout->addLayout(header);

    search_->setObjectName(QStringLiteral("customer_picker_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(glyphIcon(glyphs::close, colors::color(colors::muted)), QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("customer_picker_clear"));
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, search_, &QLineEdit::clear);
    // Typing changes neither list, so filtering the existing tiles is enough and no merge is
    // needed.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clear_->setVisible(!text.isEmpty());
        showRows();
    });
    layout->addWidget(search_);

    banner_->setObjectName(QStringLiteral("customer_picker_attached"));
    banner_->setProperty("tilloraRole", QStringLiteral("tinted"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 8, 6, 8);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(glyphLabel(glyphs::checkCircle, 22, colors::color(colors::primary)));
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(0);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(bannerTitle_);
    bannerTexts->addWidget(bannerTitle_);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(bannerName_);
    bannerTexts->addWidget(bannerName_);
    bannerRow->addLayout(bannerTexts, 1);
    remove_->setObjectName(QStringLiteral("customer_picker_remove"));
    remove_->setAutoRaise(true);
    remove_->setIcon(glyphIcon(glyphs::close, colors::color(colors::ink)));
    remove_->setIconSize(QSize(20, 20));
    remove_->setMinimumSize(40, 40);
    remove_->setCursor(Qt::PointingHandCursor);
    // The cross on the banner and the walk-in row share one slot, so an order that needs a
    // customer refuses both in the same way.
    connect(remove_, &QToolButton::clicked, this, &CustomerPickerDialog::walkIn);
    bannerRow->addWidget(remove_);
    layout->addWidget(banner_);

    TilloraType::text({.color = colors::color(colors::primary), .size = 14, .weight = 600}).applyTo(note_);
    layout->addWidget(note_);
    TilloraType::text({.color = colors::color(colors::onErrorContainer), .size = 14}).applyTo(errorLine_);
    layout->addWidget(errorLine_);

    walkIn_->setObjectName(QStringLiteral("customer_picker_walk_in"));
    connect(walkIn_, &CustomerTile::tapped, this, &CustomerPickerDialog::walkIn);
    layout->addWidget(walkIn_);

    // The body: a message with its icon, or the rows.
    auto* message = new QWidget;
    auto* messageColumn = new QVBoxLayout(message);
    messageColumn->setContentsMargins(12, 24, 12, 24);
    messageColumn->setSpacing(6);
    messageColumn->addStretch(1);
    bodyIcon_->setAlignment(Qt::AlignCenter);
    messageColumn->addWidget(bodyIcon_);
    bodyTitle_->setObjectName(QStringLiteral("customer_picker_body_title"));
    bodyTitle_->setAlignment(Qt::AlignCenter);
    bodyTitle_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 16, .weight = 600}).applyTo(bodyTitle_);
    messageColumn->addWidget(bodyTitle_);
    bodyLine_->setObjectName(QStringLiteral("customer_picker_body_line"));
    bodyLine_->setAlignment(Qt::AlignCenter);
    bodyLine_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(bodyLine_);
    messageColumn->addWidget(bodyLine_);
    messageColumn->addStretch(2);
    // The message page has to be added first: showRows() selects the pages by number, 0 for the
    // message and 1 for the rows.
    bodyStack_->addWidget(message);

    auto* listArea = new QWidget;
    auto* listColumn = new QVBoxLayout(listArea);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    list_ = new QVBoxLayout;
    list_->setSpacing(8);
    listColumn->addLayout(list_);
    // The stretch below the rows takes up the spare height, so a short list stays at the top.
    listColumn->addStretch(1);
    bodyStack_->addWidget(makeBodyScroll(listArea));
    layout->addWidget(bodyStack_, 1);

    retranslate();
    setError(std::nullopt);
    // The cached configuration is read afresh for each opening.
    if (container_.exists(cachedCustomersProvider))
        container_.invalidate(cachedCustomersProvider);
    // The lists follow the register and this till's customers while open.
    const auto redraw = [self = QPointer<CustomerPickerDialog>(this)](const auto*, const auto&) {
        if (self)
            self->refresh();
    };
    subscriptions_.push_back(container_.listen(posControllerProvider, redraw));
    subscriptions_.push_back(container_.listen(cachedCustomersProvider, redraw));
    subscriptions_.push_back(container_.listen(localCustomersProvider, redraw));
    // The first fill is done directly and does not wait for a provider to change.
    refresh();
    // The focus is set once control is back in the event loop, after the caller has had the chance
    // to show the dialog. With search_ as the timer's context, the call is dropped if the field is
    // destroyed first.
    QTimer::singleShot(0, search_, [search = search_] { search->setFocus(); });
}

CustomerPickerDialog::~CustomerPickerDialog() = default;

// retranslate() covers the fixed texts; the marks, the unnamed rows and the body message are
// written by refresh(). With the same inputs the merge is not repeated, so the tiles are kept.
void CustomerPickerDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        refresh();
    }
    Overlay<Json>::changeEvent(event);
}

void CustomerPickerDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Customers")));
    add_->setText(l10n.t(QStringLiteral("Add customer")));
    close_->setToolTip(l10n.t(QStringLiteral("Close")));
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search by name or phone")));
    clear_->setToolTip(l10n.t(QStringLiteral("Clear")));
    clear_->setText(l10n.t(QStringLiteral("Clear")));
    bannerTitle_->setText(l10n.t(QStringLiteral("Attached to this order")));
    remove_->setToolTip(l10n.t(QStringLiteral("Remove customer")));
    note_->setText(l10n.t(QLatin1String(kNeedsCustomer)));
    walkIn_->setTexts(l10n.t(QStringLiteral("Walk-in customer")), QString(),
                      l10n.t(QStringLiteral("No customer details on this order")), QString());
}

// Reads the three providers afresh each time, whichever of them changed. The steps build on each
// other: the merged entries, then one tile per entry, then the attached customer, then the reason
// for an empty list, and last the search.
void CustomerPickerDialog::refresh()
{
    const auto& register_ = container_.read(posControllerProvider);
    const auto& cached = container_.read(cachedCustomersProvider);
    const auto& local = container_.read(localCustomersProvider);
    const PosState* state = register_.valueOrNull();

    // The configuration's list when it has anyone, else the cached one.
    std::shared_ptr<const Json> server;
    // Tells an empty customer list from one that never came, which lead to different messages. A
    // configuration with a customers member counts as known even if the list is empty; a cached
    // list counts only if it has someone in it.
    bool listKnown = false;
    if (state && state->config && state->config->is_object()) {
        const auto found = state->config->find("customers");
        if (found != state->config->end()) {
            listKnown = true;
            // The pointer made here shares ownership of the whole configuration but points at the
            // list inside it. The list thus stays alive, and its address stays the same as long as
            // the configuration does, which is how the merge sees that nothing changed.
            if (found->is_array() && !found->empty())
                server = std::shared_ptr<const Json>(state->config, &*found);
        }
    }
    if (!server && cached.dataOrNull() && cached.dataOrNull()->is_array()) {
        server = cached.sharedValue();
        listKnown = listKnown || !server->empty();
    }
    const quint64 before = merged_.generation();
    entries_ = &merged_.entriesFor(server, local.valueOrNull() ? local.sharedValue() : nullptr);
    // An unchanged generation means the same entries at the same addresses, so the tiles still fit
    // them and are left in place.
    if (merged_.generation() != before) {
        for (CustomerTile* tile : tiles_) {
            tile->hide();
            // Deletion is put off because a refresh can be set off by a tap on one of these tiles,
            // whose signal would still be running. They are hidden at once so that they do not
            // show next to the new ones until then.
            tile->deleteLater();
        }
        tiles_.clear();
        QWidget* area = list_->parentWidget();
        for (std::size_t i = 0; i < entries_->size(); ++i) {
            auto* tile = new CustomerTile(area);
            tile->setObjectName(QStringLiteral("customer_picker_row"));
            // tiles_.size() is read before the push below, so it equals i, and tile i belongs to
            // entry i. The tile keeps the index and not a pointer, and the index is checked again
            // when tapped.
            connect(tile, &CustomerTile::tapped, this, [this, index = tiles_.size()] {
                if (entries_ && index < entries_->size())
                    pick((*entries_)[index]);
            });
            tile->setVisible(false);
            list_->addWidget(tile);
            tiles_.push_back(tile);
        }
    }

    const Json* customer = state ? state->customer() : nullptr;
    // Id and uuid are both kept, as either can identify the attached row.
    attachedId_ = attachedIdOf(customer);
    attachedUuid_ = customer ? jsonText(jsonMember(*customer, "uuid")) : QString();
    banner_->setVisible(customer != nullptr);
    bannerName_->setText(customer ? jsonText(jsonMember(*customer, "name")) : QString());
    // The note appears while a customer is required but missing. The walk-in row is offered only
    // if none is required, and is marked as chosen while the order has no customer.
    note_->setVisible(requireCustomer_ && !customer);
    walkIn_->setVisible(!requireCustomer_);
    walkIn_->setSelected(!customer);

    // The first reason that holds wins. With no entries, a list still loading is reported as
    // loading even when the till is offline, and offline comes before a list that is unavailable.
    // Only a known list with nothing else to explain it is called empty.
    if (entries_->empty()) {
        if (register_.isLoading() || cached.isLoading() || local.isLoading())
            listBody_ = Body::loading;
        else if (state && state->offline)
            listBody_ = Body::offline;
        else if (!listKnown)
            listBody_ = Body::unavailable;
        else
            listBody_ = Body::empty;
    } else {
        listBody_ = Body::rows;
    }
    // Has to run after each merge: shown_ still points into the previous entries until it is
    // filled again here.
    showRows();
}

// Walks the tiles and the filtered entries side by side, which works because both are in the order
// of entries_. With entries A, B, C and a search that leaves A and C, tile 0 matches and next
// becomes 1; tile 1 is not C and is hidden; tile 2 matches. The texts are written just for tiles
// about to be shown.
void CustomerPickerDialog::showRows()
{
    if (!entries_)
        return;
    const AppLocalizations l10n = l10nOf(this);
    shown_ = filterCustomerEntries(*entries_, search_->text());
    const CustomerEntry* first = entries_->empty() ? nullptr : &entries_->front();
    std::size_t next = 0;
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const CustomerEntry& entry = (*entries_)[i];
        const bool visible = next < shown_.size() && shown_[next] == first + i;
        if (visible) {
            ++next;
            // Both tests first make sure there is something to compare. Otherwise, with no
            // customer attached, an entry without an id or without a uuid would equal the missing
            // value and be marked as attached.
            const bool selected = (attachedId_ && entry.id == attachedId_) ||
                                  (!attachedUuid_.isEmpty() && entry.uuid == attachedUuid_);
            QString mark;
            // Being attached takes precedence, so a pending customer on this order shows that mark
            // and not the one for a missing sync.
            if (selected)
                mark = l10n.t(QStringLiteral("Attached"));
            else if (entry.pendingSync)
                mark = l10n.t(QStringLiteral("Not synced"));
            tiles_[i]->setTexts(entry.name.isEmpty() ? l10n.t(QStringLiteral("Unnamed")) : entry.name, entry.phone,
                                entry.address, mark);
            tiles_[i]->setSelected(selected);
        }
        tiles_[i]->setVisible(visible);
    }
    // A search without a hit gets its own message only if there were entries to search. With an
    // empty list the reason found by refresh() stays, whatever is typed.
    body_ = listBody_ == Body::rows && shown_.empty() ? Body::noMatch : listBody_;
    // The icon: a glyph, or the hourglass drawn from the icon assets (0).
    struct Message {
        char16_t glyph;
        const char* title;
        const char* line;
    };
    Message message{glyphs::group, "", ""};
    switch (body_) {
    case Body::loading:
        message = {0, "Loading customers…", ""};
        break;
    case Body::offline:
        message = {glyphs::wifiOff, "You are offline",
                   "Only customers saved on this till are shown. You can still add a new one."};
        break;
    case Body::unavailable:
        message = {glyphs::cloudOff, "Customer list unavailable",
                   "This register did not receive a customer list. Sync to load it."};
        break;
    case Body::empty:
        message = {glyphs::group, "No customers yet", "Add the first customer to see them here."};
        break;
    case Body::noMatch:
        message = {glyphs::searchOff, "No customer matches your search",
                   "Try another name or phone number, or add a new customer."};
        break;
    case Body::rows:
        break;
    }
    if (body_ == Body::rows) {
        bodyStack_->setCurrentIndex(1);
        bodyTitle_->clear();
        bodyLine_->clear();
    } else {
        bodyStack_->setCurrentIndex(0);
        const QColor muted = colors::color(colors::muted);
        bodyIcon_->setPixmap(message.glyph ? glyphIcon(message.glyph, muted).pixmap(40, 40)
                                           : tintedIcon(assetIcon(QStringLiteral("hourglass")), 40, muted,
                                                        devicePixelRatioF()));
        // These texts are read as UTF-8, unlike the constants at the top, because the loading
        // message contains an ellipsis character outside ASCII.
        bodyTitle_->setText(l10n.t(QString::fromUtf8(message.title)));
        bodyLine_->setText(*message.line ? l10n.t(QString::fromUtf8(message.line)) : QString());
        bodyLine_->setVisible(*message.line != 0);
    }
}

std::vector<CustomerTile*> CustomerPickerDialog::rows() const
{
    std::vector<CustomerTile*> shown;
    for (CustomerTile* tile : tiles_) {
        // isHidden() looks at the tile's own flag. isVisible() would be false for every tile while
        // the dialog or the list page is not on screen.
        if (!tile->isHidden())
            shown.push_back(tile);
    }
    return shown;
}

// Searches the rows now shown, by the title on the tile. If two customers share a name the first
// is returned, and a customer without a name is found under the translated placeholder.
CustomerTile* CustomerPickerDialog::rowOf(const QString& name) const
{
    for (CustomerTile* tile : rows()) {
        if (tile->title() == name)
            return tile;
    }
    return nullptr;
}

// Blocks the controls that would change the order, but not the search or the close button. The
// dialog can therefore be closed during a request, which is why the coroutines check it again
// after waiting.
void CustomerPickerDialog::setBusy(bool busy)
{
    busy_ = busy;
    add_->setEnabled(!busy);
    remove_->setEnabled(!busy);
    walkIn_->setEnabled(!busy);
    for (CustomerTile* tile : tiles_)
        tile->setEnabled(!busy);
}

// No value hides the line altogether, so it takes up no room in the layout.
void CustomerPickerDialog::setError(std::optional<QString> text)
{
    error_ = std::move(text);
    errorLine_->setText(error_.value_or(QString()));
    errorLine_->setVisible(error_.has_value());
}

// Refuses customers the register cannot attach now. An id of 12 goes through; an id of -3 goes
// through only while the till is offline; an entry without an id is refused in both cases. If the
// register's state is not known, the till counts as online.
void CustomerPickerDialog::pick(const CustomerEntry& entry)
{
    if (busy_ || isFinished())
        return;
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    const bool offline = state && state->offline;
    // Online the cloud cannot attach a customer it has never been sent.
    if (!entry.id || (*entry.id < 0 && !offline)) {
        setError(l10nOf(this).t(QLatin1String(kNotSynced)));
        return;
    }
    runDetached(runPick(this, entry), QStringLiteral("customer picker attach"));
}

// The entry is taken by value because the list it came from can be merged anew while the request
// runs, which would leave a reference dangling.
QCoro::Task<> CustomerPickerDialog::runPick(QPointer<CustomerPickerDialog> self, CustomerEntry entry)
{
    self->setBusy(true);
    self->setError(std::nullopt);
    auto controller = self->container_.notifier(posControllerProvider);
    QCoro::Task<> attaching = controller->addCustomerFrom(entry.raw);
    co_await std::move(attaching);
    // Nothing is touched after a close: the dialog may be deleted, or may already have given its
    // result.
    if (!self || self->isFinished())
        co_return;
    self->setBusy(false);
    const PosState* state = controller->current();
    // Success is read from the register's state after the wait: it must hold a customer and no
    // error. If not, the dialog stays open with the register's own error or, lacking one, the
    // general text, and the user can try again.
    if (state && !state->error && state->customer()) {
        self->accept(entry.raw);
        co_return;
    }
    const AppLocalizations l10n = l10nOf(self);
    self->setError(state && state->error ? *state->error : l10n.t(QLatin1String(kAttachFailed)));
}

// An order that needs a customer keeps the one it has; the reason is shown and the dialog stays
// open.
void CustomerPickerDialog::walkIn()
{
    if (busy_ || isFinished())
        return;
    if (requireCustomer_) {
        setError(l10nOf(this).t(QLatin1String(kNeedsCustomer)));
        return;
    }
    runDetached(runWalkIn(this), QStringLiteral("customer picker walk-in"));
}

// With no customer on the order there is nothing to remove, and the dialog closes at once without
// a request.
QCoro::Task<> CustomerPickerDialog::runWalkIn(QPointer<CustomerPickerDialog> self)
{
    const PosState* state = self->container_.read(posControllerProvider).valueOrNull();
    if (state && state->customer()) {
        self->setBusy(true);
        auto controller = self->container_.notifier(posControllerProvider);
        QCoro::Task<> removing = controller->removeCustomer();
        co_await std::move(removing);
        if (!self || self->isFinished())
            co_return;
        self->setBusy(false);
    }
    self->dismiss();
}

void CustomerPickerDialog::addNew()
{
    if (busy_ || isFinished())
        return;
    runDetached(runAddNew(this), QStringLiteral("customer picker add"));
}

// Opens the form for a new customer on top of the picker, which stays open below it. Closing the
// form without a customer returns to the list as it was. A customer from the form becomes the
// picker's own result, without the addCustomerFrom() call that runPick() makes.
QCoro::Task<> CustomerPickerDialog::runAddNew(QPointer<CustomerPickerDialog> self)
{
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    auto* dialog = new AddCustomerDialog(self->container_, self->countryCode_, self);
    QCoro::Task<std::optional<Json>> adding = host->showDialog(dialog, {.dismissible = false});
    const std::optional<Json> customer = co_await std::move(adding);
    if (!self || self->isFinished() || !customer)
        co_return;
    self->accept(*customer);
}

// A fixed hint, so the preferred size does not follow the number of rows as the search narrows
// them.
QSize CustomerPickerDialog::sizeHint() const
{
    return QSize(kMaxWidth, kMaxHeight);
}

// Without a context or an overlay host no dialog is made and the result is empty, just as if no
// customer had been chosen. The container is held by reference and must outlive the dialog.
QCoro::Task<std::optional<Json>> showCustomerPicker(state::Container& container, QWidget* context,
                                                    QString countryCode, bool requireCustomer)
{
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    if (!host)
        co_return std::nullopt;
    auto* picker = new CustomerPickerDialog(container, std::move(countryCode), requireCustomer, context);
    QCoro::Task<std::optional<Json>> picking = host->showDialog(picker);
    co_return co_await std::move(picking);
}

}  // namespace tillora
