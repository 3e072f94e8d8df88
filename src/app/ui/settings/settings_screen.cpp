/*
 * Keeps one settings tab as a JSON object, shows it through cards of editors and sends the whole
 * object back on save. settings_ is the one copy of the values: editors change it through
 * writeSetting, and redraw then carries it to the editors, the dimmed rows and the save bar. What
 * has to wait runs as a detached coroutine holding a QPointer to the screen, which must be checked
 * again after each wait. generation_ ties a reply to the load that was current when it was asked
 * for, so a late reply cannot land on another tab.
 */
#include "ui/settings/settings_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/diagnostics.h"
#include "data/file_dialogs_provider.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/settings/settings_api.h"
#include "data/sync/api_client_provider.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/settings/multi_select_sheet.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/settings_dimmed.h"
#include "ui/settings/settings_header.h"
#include "ui/settings/settings_responsive_row.h"
#include "ui/settings/settings_save_bar.h"
#include "ui/settings/settings_tab_bar.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_column.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kColumnWidth = 960;
// QRgb is written as alpha, red, green, blue, so the leading FF makes the colour opaque.
constexpr QRgb kErrorText = 0xFFB42A2A;
constexpr QRgb kNoneText = 0xFF6B6C82;

}  // namespace

// Builds every pane before the first load, because load already redraws while the constructor is
// still running. The label and button texts stay empty here and come from retranslate.
SettingsScreen::SettingsScreen(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container), body_(new QStackedWidget), loadingPane_(new QWidget),
      errorPane_(new QWidget), errorText_(new QLabel), retry_(new QPushButton)
{
    setObjectName(QStringLiteral("settings_screen"));
    setProperty("tilloraRole", "page");
    setAttribute(Qt::WA_StyledBackground);

    // The tab bar must exist before the header, which takes it as its last argument. A tap on a
    // pill ends in select, where the tab already shown is ignored.
    tabBar_ = new SettingsTabBar(settingsTabs(), tab_, [this](const QString& id) { select(id); });
    header_ = new SettingsHeader(QString(), QString(), tabBar_);
    auto* headerBox = new QWidget;
    auto* headerLayout = new QVBoxLayout(headerBox);
    headerLayout->setContentsMargins(24, 20, 24, 0);
    headerLayout->addWidget(header_);

    // Loading: a ring in the middle.
    auto* loadingLayout = new QVBoxLayout(loadingPane_);
    auto* ring = new ProgressRing(colors::color(colors::primary), 32, 3.0);
    ring->setObjectName(QStringLiteral("settings_loading"));
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);

    // A failed load: the text and "Retry".
    errorText_->setObjectName(QStringLiteral("settings_error"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(kErrorText), .size = 15}).applyTo(errorText_);
    retry_->setObjectName(QStringLiteral("settings_retry"));
    retry_->setIcon(glyphIcon(glyphs::refresh, Qt::white));
    retry_->setCursor(Qt::PointingHandCursor);
    connect(retry_, &QPushButton::clicked, this, &SettingsScreen::load);
    auto* errorLayout = new QVBoxLayout(errorPane_);
    errorLayout->setSpacing(16);
    errorLayout->addStretch(1);
    errorLayout->addWidget(errorText_);
    errorLayout->addWidget(retry_, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);

    // The cards: a scrolling column at most 960 wide.
    auto* cardsHolder = new QWidget;
    cardsList_ = scrollingPageColumn(cardsHolder, kColumnWidth, QMargins(24, 20, 24, 24),
                                     QStringLiteral("settings_cards_column"));
    // The stretch takes the free height below, so short tabs stay at the top. buildCards inserts
    // its column at index 0, before this stretch.
    cardsList_->addStretch(1);

    // The order matters: redraw finds the cards page as widget(2), so a page added before it would
    // shift that index.
    body_->addWidget(loadingPane_);
    body_->addWidget(errorPane_);
    body_->addWidget(cardsHolder);

    saveBar_ = new SettingsSaveBar([this] { save(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(headerBox);
    layout->addWidget(body_, 1);
    layout->addWidget(saveBar_);

    // load comes last: its coroutine runs up to its first wait right here and touches the stack,
    // the error label and the save bar.
    retranslate();
    load();
}

// Nothing is cancelled here. A coroutine still waiting finds its QPointer null when it wakes and
// leaves without touching the screen.
SettingsScreen::~SettingsScreen() = default;

std::optional<std::string> SettingsScreen::encode(const Json& value)
{
    try {
        return value.dump();
    } catch (const Json::type_error&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

// Compares texts, not a flag, so changing 1 to 2 and back to 1 is clean again. Values that cannot
// be encoded, or a missing snapshot, count as dirty, since nothing proves them equal to what was
// saved.
bool SettingsScreen::isDirty() const
{
    const std::optional<std::string> now = encode(settings_);
    return !now || !snapshot_ || *now != *snapshot_;
}

std::vector<QWidget*> SettingsScreen::cards() const
{
    return cards_;
}

void SettingsScreen::select(const QString& tabId)
{
    if (tabId == tab_)
        return;
    // tab_ must change before load, which reads it to know what to ask for.
    tab_ = tabId;
    tabBar_->setSelected(tab_);
    load();
}

// A QCoro task starts at once and runs up to its first wait, so the generation is raised and the
// ring is shown before this returns.
void SettingsScreen::load()
{
    runDetached(runLoad(QPointer<SettingsScreen>(this)), QStringLiteral("settings-load"));
}

// Claims a new generation, shows the ring, waits for the section and then either replaces the
// values and cards or sets the error text. Only the newest load may do the last part.
QCoro::Task<> SettingsScreen::runLoad(QPointer<SettingsScreen> self)
{
    // Raised before the wait, so everything asked for earlier is out of date from here on. The
    // first load gets 1; if another tab is tapped meanwhile its load gets 2, and the reply to 1
    // fails stillAt because 1 is not 2.
    const quint64 generation = ++self->generation_;
    const QString tab = self->tab_;
    self->loading_ = true;
    self->error_.reset();
    self->redraw();

    const std::shared_ptr<SettingsApi> api = self->container_.read(settingsApiProvider);
    std::optional<Json> reply;
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> reading = api->section(tab);
        reply = co_await std::move(reading);
    } catch (const ApiException& error) {
        // A 403 gets its own text because trying again would not help there; a 500, for example,
        // gets the general one. The text is kept in English and redraw translates it, so it
        // follows a change of language.
        failure = error.statusCode() == 403 ? QStringLiteral("You do not have access to these settings.")
                                            : QStringLiteral("Could not load settings. Try again.");
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("settings"));
        failure = QStringLiteral("Could not load settings. Try again.");
    }
    // The screen may have been destroyed during the wait, so this comes before any use of its
    // members.
    if (!self)
        co_return;
    // Another tab or a newer load took over meanwhile: this reply is theirs no longer.
    if (!self->stillAt(generation)) {
        // loading_ is left as it is: it now belongs to the newer load, which clears it when its
        // own reply comes.
        ++self->staleReplies_;
        co_return;
    }
    if (reply) {
        const Json& settings = jsonMember(*reply, "settings");
        const Json& meta = jsonMember(*reply, "meta");
        // A member that is missing or not an object becomes an empty object, because writeSetting
        // indexes settings_ by key and that throws on an array or a string.
        self->settings_ = settings.is_object() ? settings : Json::object();
        self->meta_ = meta.is_object() ? meta : Json::object();
        // Taken from settings_ after that replacement, not from the raw reply, so a freshly loaded
        // tab starts clean.
        self->snapshot_ = encode(self->settings_);
        ++self->loadCounter_;
        self->buildCards(false);
    } else {
        // The values and cards of the last good load stay in memory behind the error page. They
        // may belong to another tab, which is why save refuses to run while error_ is set.
        self->error_ = failure;
    }
    // Cleared before the redraw, which refreshes the editors only when nothing is loading.
    self->loading_ = false;
    self->redraw();
}

void SettingsScreen::save()
{
    // While loading or after a failed load, settings_ can still hold the previous tab's values,
    // and saving would write them under the new tab's id. saving_ is already set when runSave
    // first waits, so a second click is refused.
    if (saving_ || loading_ || error_)
        return;
    runDetached(runSave(QPointer<SettingsScreen>(this)), QStringLiteral("settings-save"));
}

// Sends a copy of the values, lets the rest of the till reload on success, and only then looks at
// the screen. The tab can be changed while it waits, so the tab id, generation and values are all
// taken beforehand.
QCoro::Task<> SettingsScreen::runSave(QPointer<SettingsScreen> self)
{
    self->saving_ = true;
    self->redraw();
    const quint64 generation = self->generation_;
    const QString tab = self->tab_;
    // The request carries the values as they are now; what is typed later
    // stays unsaved until the next save.
    const Json sent = self->settings_;
    // container_ is reached through the screen, which may be gone after the wait. This weak handle
    // is a local of the coroutine and can still be tested then.
    const state::WeakContainer container = self->container_.weak();
    const std::shared_ptr<SettingsApi> api = container->read(settingsApiProvider);
    // The cloud's message as it came, or our own text to translate.
    std::optional<QString> failure;
    bool ourText = false;
    try {
        QCoro::Task<Json> writing = api->updateSection(tab, sent);
        co_await std::move(writing);
    } catch (const ApiException& error) {
        failure = error.message();
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("settings"));
        failure = QStringLiteral("Save failed");
        ourText = true;
    }
    // Stands before the check of self on purpose: a save that succeeded must reach the till even
    // if the screen was closed meanwhile.
    if (!failure && container) {
        // The rest of the till takes the saved values, whatever is shown now.
        container->invalidate(appSettingsProvider);
        container->invalidate(posMenuProvider);
        // Only a register that already exists has a cart to read again.
        if (container->exists(posControllerProvider)) {
            const std::shared_ptr<PosController> controller = container->notifier(posControllerProvider);
            runDetached(controller->refreshCart(), QStringLiteral("settings-cart"));
        }
    }
    if (!self)
        co_return;
    if (!failure) {
        // If 1 was sent and 2 typed during the wait, the snapshot holds 1 and the tab stays dirty.
        // After a tab change or a reload, the newer load's snapshot must stand, so this one is
        // dropped.
        if (self->stillAt(generation))
            self->snapshot_ = encode(sent);
        else
            ++self->staleReplies_;
        self->notify(l10nOf(self).t(QStringLiteral("Settings saved")), true);
    } else {
        // The cloud's message is shown word for word; only our own text goes through the
        // translations.
        self->notify(ourText ? l10nOf(self).t(*failure) : *failure, false);
    }
    self->saving_ = false;
    self->redraw();
}

void SettingsScreen::confirmDiscard()
{
    if (!isDirty() || saving_)
        return;
    runDetached(runDiscard(QPointer<SettingsScreen>(this)), QStringLiteral("settings-discard"));
}

// Asks first and, on yes, loads the tab again, so the values come from the server and not from the
// snapshot. With no overlay host to ask on, or on no, the edits stay.
QCoro::Task<> SettingsScreen::runDiscard(QPointer<SettingsScreen> self)
{
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    ConfirmTexts texts{.title = l10n.t(QStringLiteral("Discard changes?")),
                       .message = l10n.t(QStringLiteral("Your unsaved changes will be replaced with the saved settings.")),
                       .cancel = l10n.t(QStringLiteral("cancel")),
                       .confirm = l10n.t(QStringLiteral("Discard")),
                       .objectName = QStringLiteral("settings_discard_dialog"),
                       .destructive = true};
    QCoro::Task<bool> asking = confirm(*host, std::move(texts));
    const bool yes = co_await std::move(asking);
    if (!self || !yes)
        co_return;
    self->load();
}

// Adds the key if it is new. The redraw refreshes the existing editors instead of building new
// ones, so an edit does not destroy the widget it came from, while dimming and the save bar follow
// at once.
void SettingsScreen::writeSetting(const QString& key, Json value)
{
    settings_[toUtf8(key)] = std::move(value);
    redraw();
}

void SettingsScreen::pickImage(const QString& key)
{
    if (uploading_)
        return;
    runDetached(runPick(QPointer<SettingsScreen>(this), key), QStringLiteral("settings-image"));
}

// Asks for a file, uploads it and puts the id from the reply into settings_. The image setting
// itself changes on the server only with the next save.
QCoro::Task<> SettingsScreen::runPick(QPointer<SettingsScreen> self, QString key)
{
    const state::WeakContainer container = self->container_.weak();
    const std::shared_ptr<platform::FileDialogService> dialogs = container->read(fileDialogsProvider);
    platform::FileTypeFilter filter{QStringLiteral("images"), QStringLiteral("image/*"),
                                    {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("heic")}};
    QCoro::Task<platform::FileDialogAnswer> asking = dialogs->openFile(std::move(filter));
    const platform::FileDialogAnswer answer = co_await std::move(asking);
    // uploading_ is tested again because it is still false while the dialog is open, so a second
    // pick can start meanwhile. The first file chosen goes on and the other one is dropped.
    if (!self || !container || !answer.isChosen() || self->uploading_)
        co_return;

    self->uploading_ = true;
    self->redraw();
    const quint64 generation = self->generation_;
    const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
    std::optional<Json> id;
    std::optional<QString> failure;
    bool ourText = false;
    try {
        QCoro::Task<Json> uploading = client->upload(answer.path);
        const Json media = co_await std::move(uploading);
        // Without an id there is nothing to keep: a null would wipe the
        // restaurant's image at the next save.
        const Json& given = jsonMember(media, "id");
        if (given.is_null()) {
            failure = QStringLiteral("Save failed");
            ourText = true;
        } else {
            id = given;
        }
    } catch (const ApiException& error) {
        failure = error.message();
    } catch (const std::runtime_error&) {
        failure = QStringLiteral("Save failed");  // the file could not be read
        ourText = true;
    }
    if (!self)
        co_return;
    // Writes settings_ directly instead of through writeSetting, so that the single redraw below
    // already sees uploading_ cleared.
    if (failure)
        self->notify(ourText ? l10nOf(self).t(*failure) : *failure, false);
    else if (self->stillAt(generation))
        self->settings_[toUtf8(key)] = std::move(*id);
    else
        ++self->staleReplies_;
    self->uploading_ = false;
    self->redraw();
}

void SettingsScreen::chooseMany(const QString& key, const QString& title, std::vector<SettingOption> options,
    QStringList selected)
{
    runDetached(runChooseMany(QPointer<SettingsScreen>(this), key, title, std::move(options), std::move(selected)),
                QStringLiteral("settings-multi-select"));
}

// Shows the sheet and writes the chosen ids as a JSON array of strings: choosing 3 and 7 gives
// ["3","7"]. A dismissed sheet changes nothing, but an empty choice is an answer and writes [].
QCoro::Task<> SettingsScreen::runChooseMany(QPointer<SettingsScreen> self, QString key, QString title,
    std::vector<SettingOption> options, QStringList selected)
{
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    // Taken before the sheet opens: the options belong to this load, so a choice made after a
    // newer load began is dropped.
    const quint64 generation = self->generation_;
    auto* sheet = new MultiSelectSheet(title, std::move(options), std::move(selected));
    QCoro::Task<std::optional<QStringList>> choosing = host->showSheet(sheet);
    const std::optional<QStringList> chosen = co_await std::move(choosing);
    if (!self || !chosen || !self->stillAt(generation))
        co_return;
    Json ids = Json::array();
    for (const QString& id : *chosen)
        ids.push_back(toUtf8(id));
    self->writeSetting(key, std::move(ids));
}

void SettingsScreen::notify(const QString& text, bool success)
{
    // A save or upload can end while another page covers this one; its notice is then left out.
    if (!isVisible())
        return;
    if (OverlayHost* host = overlayHostFor(this))
        host->notices()->showNotice({.text = text, .tone = success ? NoticeTone::success : NoticeTone::error});
}

// Throws away the whole column and builds it again from settings_. It runs after a successful load
// and on a change of language; ordinary edits go through redraw.
void SettingsScreen::buildCards(bool keepKinds)
{
    const AppLocalizations l10n = l10nOf(this);
    // Deletes the cards, editors and dimmers with their parent, so the lists that point at them
    // must be emptied before anything redraws. On the first run the pointer is null and delete
    // does nothing.
    delete cardsColumn_;
    cards_.clear();
    dimmers_.clear();
    refreshers_.clear();
    if (!keepKinds)
        kinds_.clear();

    cardsColumn_ = new QWidget;
    cardsColumn_->setObjectName(QStringLiteral("settings_cards"));
    auto* list = new QVBoxLayout(cardsColumn_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    cardsList_->insertWidget(0, cardsColumn_);

    // Replaced together with dimmers_, whose indexes point into this list. The plan is fixed until
    // the next build, even when edits change the values.
    plans_ = planSettingsCards(tab_, settings_);
    const auto editorOf = [&](const QString& key) {
        // Decided once per load: a number field that holds "1.2.3" for now stays a number field.
        const auto known = kinds_.find(key);
        const SettingEditorKind kind = known != kinds_.end()
                                           ? known->second
                                           : settingEditorKind(key, jsonMember(settings_, toUtf8(key).c_str()));
        kinds_[key] = kind;
        const std::optional<QString> helpText = settingHelpText(key);
        const QString help = helpText ? l10n.t(*helpText) : QString();
        SettingEditor editor = makeSettingEditor(*this, key, kind, l10n.t(humanizeSettingKey(key)), help);
        if (editor.refresh)
            refreshers_.push_back(std::move(editor.refresh));
        return editor.widget;
    };
    for (size_t index = 0; index < plans_.size(); ++index) {
        const SettingsCardPlan& plan = plans_[index];
        auto* card = new SettingsCard(l10n.t(plan.title), plan.description.isEmpty() ? QString() : l10n.t(plan.description),
                                      plan.glyph);
        card->setObjectName(QStringLiteral("settings_card_%1").arg(index));
        switch (plan.kind) {
        case SettingsCardPlan::Kind::none: {
            auto* none = new QLabel(l10n.t(QStringLiteral("None")));
            none->setObjectName(QStringLiteral("settings_none"));
            TilloraType::text({.color = colors::color(kNoneText), .size = 14}).applyTo(none);
            card->addChild(none);
            break;
        }
        // One editor per row: just the first key is used, and front() requires that no row is
        // empty.
        case SettingsCardPlan::Kind::leftOver:
            for (const QStringList& row : plan.rows)
                card->addChild(editorOf(row.front()));
            break;
        case SettingsCardPlan::Kind::group: {
            // The switch goes straight into the card, outside the dimmers, so it keeps its full
            // look when the rows below are dimmed.
            if (plan.switchKey)
                card->addChild(editorOf(*plan.switchKey));
            const bool dimmed = plan.dimmedFor(settings_);
            for (const QStringList& row : plan.rows) {
                std::vector<QWidget*> editors;
                for (const QString& key : row)
                    editors.push_back(editorOf(key));
                auto* dimmer = new SettingsDimmed(dimmed, new SettingsResponsiveRow(std::move(editors)));
                // The index is the card's, not the row's: three rows of card 2 give three entries
                // with index 2, and redraw gives them all the same answer.
                dimmers_.emplace_back(dimmer, index);
                card->addChild(dimmer);
            }
            break;
        }
        }
        list->addWidget(card);
        cards_.push_back(card);
    }
}

// The one place where the flags and values become visible, so callers set their state first and
// then call this. The signal goes out last, when the screen is complete.
void SettingsScreen::redraw()
{
    // Loading wins over an error, and the cards show only when there is neither.
    body_->setCurrentWidget(loading_ ? loadingPane_ : error_ ? errorPane_ : body_->widget(2));
    if (error_)
        errorText_->setText(l10nOf(this).t(*error_));
    // While loading or after an error, the editors may belong to another tab and are hidden, so
    // they are left alone.
    if (!loading_ && !error_) {
        for (const auto& refresh : refreshers_)
            refresh();
        for (const auto& [dimmer, index] : dimmers_)
            dimmer->setDimmed(plans_[index].dimmedFor(settings_));
    }
    const bool dirty = isDirty();
    saveBar_->setVisible(!loading_ && !error_);
    // Discarding is offered only while dirty; otherwise the bar gets an empty function. Before the
    // first load isDirty is true for lack of a snapshot, but the bar is hidden then.
    saveBar_->setState(saving_, dirty, dirty ? std::function<void()>([this] { confirmDiscard(); }) : std::function<void()>());
    emit redrawn();
}

void SettingsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        // The editors take their labels again from the values as they stand.
        if (!loading_ && !error_ && loadCounter_ > 0)
            buildCards(true);
        redraw();
    }
}

// Covers only the texts that stay for the screen's lifetime. The error text is translated in
// redraw and the card texts in buildCards.
void SettingsScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    header_->setTexts(l10n.t(QStringLiteral("Settings")), l10n.t(settingsSyncedText()));
    retry_->setText(l10n.t(QStringLiteral("Retry")));
}

}  // namespace tillora
