/*
 * Builds a form from a resource's field definitions, holds what the user enters and sends it as a
 * create or an update. open() settles each field's start value, makes its editor, and then stores
 * the resulting body as the measure of unsaved changes. Line edits are read directly through
 * stored pointers, while the other editors report through callbacks into maps keyed by field.
 * payload() joins both into the request body and serves the dirty check as well as the save. A
 * failed request leaves the form open with an error text; a successful one invalidates the held
 * pages and ends it.
 */
#include "ui/admin/resource_form_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/admin/resource_page.h"
#include "data/admin/value_text.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "ui/admin/bool_field.h"
#include "ui/admin/form_error.h"
#include "ui/admin/form_number.h"
#include "ui/admin/form_payload.h"
#include "ui/admin/locale_map.h"
#include "ui/admin/multiselect_field.h"
#include "ui/admin/relation_field.h"
#include "ui/admin/repeater_field.h"
#include "ui/admin/select_field.h"
#include "ui/admin/text_field.h"
#include "ui/admin/translatable_field.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/unsaved_changes_dialog.h"

namespace tillora {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kFieldGap = 16;

// The value a field starts from: its read rule's result when it gives one,
// else the row's entry under its key; nothing for a new record or null.
std::optional<Json> sourceValue(const FieldDef& field, const std::optional<Json>& row)
{
    if (!row)
        return std::nullopt;
    // A read rule that gives nothing or null falls through to the row's own entry.
    if (field.read) {
        if (std::optional<Json> read = field.read(*row); read && !read->is_null())
            return read;
    }
    const Json& entry = jsonMember(*row, toUtf8(field.key).c_str());
    if (entry.is_null())
        return std::nullopt;
    return entry;
}

// The source value, else the field's default; nothing when neither is set.
std::optional<Json> startValue(const FieldDef& field, const std::optional<Json>& row)
{
    // The default also fills a null on an edited row: {"x": null} with a default of 5 starts at 5.
    // As the body at open is taken later, such a default does not count as a change.
    if (std::optional<Json> source = sourceValue(field, row))
        return source;
    if (field.defaultValue && !field.defaultValue->is_null())
        return field.defaultValue;
    return std::nullopt;
}

// A select's or relation's choice: an object stands for its "id".
std::optional<QString> choiceText(const Json& value)
{
    // {"id": 7} and a plain 7 both give the text of 7. An object whose "id" is null gives no
    // choice, and open() then turns to the default.
    const Json& chosen = value.is_object() ? jsonMember(value, "id") : value;
    if (chosen.is_null())
        return std::nullopt;
    return valueText(chosen);
}

}  // namespace

// Without a row the form starts a new record. The container is kept by reference and also handed
// to the relation and repeater editors, so it must outlive the form.
ResourceFormScreen::ResourceFormScreen(state::Container& container, ResourceDefRef definition,
    std::optional<Json> row, QWidget* parent)
    : PageOverlay(QString(), new QScrollArea, parent),
      container_(container),
      definition_(std::move(definition)),
      row_(std::move(row))
{
    setObjectName(QStringLiteral("resource_form"));
    setSurfaceColor(colors::color(colors::page));
    // Right only because the initialiser list passes PageOverlay a QScrollArea.
    auto* scroll = static_cast<QScrollArea*>(content());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget;
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(24, 24, 24, 32);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("resource_form_column"));
    column->setMaximumWidth(kColumnWidth);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    scroll->setWidget(area);
    // open() needs column_, and retranslateForm() needs the submit button that open() makes, so
    // this order is fixed.
    open();
    retranslateForm();
}

ResourceFormScreen::~ResourceFormScreen() = default;

void ResourceFormScreen::open()
{
    // 1. Each field's value at open, createOnly ones included, and its editor.
    for (const FieldDef& field : definition_->fields) {
        // The value must be in its map before makeEditor() runs, because the editors start from
        // the maps. Text and number fields store nothing here; their line edit holds the value.
        const std::optional<Json> start = startValue(field, row_);
        switch (field.type) {
        case FieldType::translatable:
            localeMaps_[field.key] = readLocaleMap(start.value_or(Json()));
            break;
        case FieldType::boolean:
            // Only a JSON true switches it on; anything else, such as no value or the number 1,
            // starts as false.
            boolValues_[field.key] = start && start->is_boolean() && start->get<bool>();
            break;
        case FieldType::select:
        case FieldType::relation: {
            // The source value's choice; the default's when the source has none.
            std::optional<QString> chosen;
            // startValue() would not do: a source of {"id": null} is itself not null and would
            // keep the default out. Taking the choice first leaves `chosen` empty, so a default of
            // 3 still applies.
            if (const std::optional<Json> source = sourceValue(field, row_))
                chosen = choiceText(*source);
            if (!chosen && field.defaultValue && !field.defaultValue->is_null())
                chosen = valueText(*field.defaultValue);
            choiceValues_[field.key] = chosen;
            break;
        }
        case FieldType::multiselect: {
            QStringList chosen;
            // Objects are reduced to their "id", so [{"id": 4}, 9] gives the texts of 4 and 9.
            // Anything but an array starts with nothing chosen.
            if (start && start->is_array()) {
                for (const Json& element : *start)
                    chosen << valueText(element.is_object() ? jsonMember(element, "id") : element);
            }
            multiValues_[field.key] = chosen;
            break;
        }
        case FieldType::repeater: {
            // The default is not used.
            const std::optional<Json> source = sourceValue(field, row_);
            // A source that is missing or not an array starts as an empty array, so the body at
            // open holds an array in any case.
            repeaterRows_[field.key] = source && source->is_array() ? *source : Json::array();
            break;
        }
        case FieldType::text:
        case FieldType::number:
            break;
        }
        // A field that is not shown gets no editor, and payload() leaves it out by the same test;
        // the two must agree, since payload() expects a map entry and an editor for what it sends.
        if (!isShownField(field))
            continue;
        FieldEditor* editor = makeEditor(field);
        editors_.push_back(editor);
        column_->addWidget(editor);
        column_->addSpacing(kFieldGap);
    }

    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("resource_form_error"));
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::error), .size = 14}).applyTo(errorLabel_);
    errorLabel_->hide();
    column_->addWidget(errorLabel_);
    column_->addSpacing(12);

    submit_ = new BusyButton(glyphs::save);
    submit_->setObjectName(QStringLiteral("resource_form_submit"));
    connect(submit_, &QPushButton::clicked, this, [this] { runDetached(submit(), QStringLiteral("resource-form:save")); });
    column_->addWidget(submit_);
    column_->addStretch(1);

    // 2. The body at open, the measure of every later change.
    pristine_ = payload().dump();
    // 3. Typing rechecks it at once; the other editors through their callbacks.
    for (const auto& controllers : {textControllers_, arabicControllers_}) {
        for (const auto& [key, input] : controllers)
            connect(input, &QLineEdit::textChanged, this, &ResourceFormScreen::recheckDirty);
    }
}

FieldEditor* ResourceFormScreen::makeEditor(const FieldDef& field)
{
    const QString key = field.key;
    switch (field.type) {
    case FieldType::text:
    case FieldType::number: {
        // Worked out again here because open() keeps no text or number value. From now on the text
        // lives in the line edit alone, hence the stored pointer.
        const std::optional<Json> start = startValue(field, row_);
        auto* editor = new TextField(field, start ? valueText(*start) : QString());
        textControllers_[key] = editor->input();
        return editor;
    }
    case FieldType::translatable: {
        // Both line edits go under the same key in separate maps, the English one beside the plain
        // texts. payload() joins them with the locale map read at open.
        auto* editor = new TranslatableField(field, localeMaps_[key]);
        textControllers_[key] = editor->english();
        arabicControllers_[key] = editor->arabic();
        return editor;
    }
    case FieldType::boolean:
        // The callback owns its copy of the key, as it outlives this call. It stores the new value
        // before rechecking, because recheckDirty() reads the map; the callbacks below do the
        // same.
        return new BoolField(field, boolValues_[key], [this, key](bool on) {
            boolValues_[key] = on;
            recheckDirty();
        });
    case FieldType::select:
        return new SelectField(field, choiceValues_[key], [this, key](const QString& value) {
            choiceValues_[key] = value;
            recheckDirty();
        });
    case FieldType::relation:
        return new RelationField(container_, field, choiceValues_[key], [this, key](const QString& id) {
            choiceValues_[key] = id;
            recheckDirty();
        });
    case FieldType::multiselect:
        return new MultiselectField(field, multiValues_[key], [this, key](const QStringList& chosen) {
            multiValues_[key] = chosen;
            recheckDirty();
        });
    case FieldType::repeater:
        return new RepeaterField(container_, field, repeaterRows_[key], [this, key](const Json& rows) {
            repeaterRows_[key] = rows;
            recheckDirty();
        });
    }
    return nullptr;
}

// Builds the body from the editors' present state. It also runs at the end of open(), and has to
// come after the editors are made, since it reads their line edits.
Json ResourceFormScreen::payload() const
{
    // A key without a line edit gives an empty text. Trimming here means that blanks at the ends
    // are neither sent nor counted as a change.
    const auto text = [](const std::map<QString, QLineEdit*>& controllers, const QString& key) {
        const auto found = controllers.find(key);
        return found == controllers.end() ? QString() : found->second->text().trimmed();
    };
    Json flat = Json::object();
    // The at() calls below throw std::out_of_range for a missing key; open() has put an entry in
    // the maps for each field of those types.
    for (const FieldDef& field : definition_->fields) {
        if (!isShownField(field))
            continue;
        const QString& key = field.key;
        // Stays JSON null when a select or relation has no choice, and is still written under its
        // key.
        Json value;
        switch (field.type) {
        case FieldType::text:
            value = toUtf8(text(textControllers_, key));
            break;
        case FieldType::translatable:
            value = translatablePayload(localeMaps_.at(key), text(arabicControllers_, key), text(textControllers_, key));
            break;
        case FieldType::number:
            // Where readFormNumber() gives nothing the body holds 0, so the dirty check gets a
            // complete body even in the middle of typing.
            value = readFormNumber(text(textControllers_, key)).value_or(Json(0));
            break;
        case FieldType::boolean:
            value = boolValues_.at(key);
            break;
        case FieldType::select:
            if (const auto& chosen = choiceValues_.at(key))
                value = toUtf8(*chosen);
            break;
        case FieldType::relation:
            if (const auto& chosen = choiceValues_.at(key))
                value = relationPayload(*chosen);
            break;
        case FieldType::multiselect:
            value = Json::array();
            for (const QString& chosen : multiValues_.at(key))
                value.push_back(toUtf8(chosen));
            break;
        case FieldType::repeater:
            value = repeaterRows_.at(key);
            break;
        }
        flat[toUtf8(key)] = std::move(value);
    }
    return nestDottedKeys(flat);
}

QString ResourceFormScreen::errorText() const
{
    return error_.value_or(QString());
}

FieldEditor* ResourceFormScreen::editor(const QString& key) const
{
    // Searches only the fields that have an editor; an unknown key or one not shown gives null.
    for (FieldEditor* editor : editors_) {
        if (editor->field().key == key)
            return editor;
    }
    return nullptr;
}

void ResourceFormScreen::recheckDirty()
{
    // Compares whole bodies, so undoing a change clears the flag: from "Tea" to "Teas" sets it,
    // and back to "Tea", or to "Tea " with a blank that payload() trims, clears it.
    dirty_ = payload().dump() != pristine_;
}

void ResourceFormScreen::setBusy(bool busy)
{
    // The flag also makes runSubmit() turn away a second call while a save is under way.
    busy_ = busy;
    for (FieldEditor* editor : editors_)
        editor->setBusy(busy);
    submit_->setBusy(busy);
}

void ResourceFormScreen::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    errorLabel_->setText(errorText());
    // Whether an error is present decides, not its text: nullopt hides the label, while an empty
    // string would still show it.
    errorLabel_->setVisible(error_.has_value());
}

QCoro::Task<> ResourceFormScreen::submit()
{
    return runSubmit(QPointer<ResourceFormScreen>(this));
}

// Static, with the form behind a QPointer, because the form may be destroyed while the request
// runs. After the wait each use of the form tests the pointer first.
QCoro::Task<> ResourceFormScreen::runSubmit(QPointer<ResourceFormScreen> self)
{
    if (!self || self->busy_ || !self->isShown())
        co_return;
    // 1. Every shown editor's check at once; any failure stops the save.
    bool passed = true;
    // validate() stands left of && so that it runs for each editor even after one has failed; the
    // other way round, the later ones would go unchecked.
    for (FieldEditor* editor : self->editors_)
        passed = editor->validate() && passed;
    if (!passed)
        co_return;
    // 2.
    self->setBusy(true);
    self->setError(std::nullopt);
    // 3.
    const state::WeakContainer container = self->container_.weak();
    // The coroutine itself holds the client, the definition, the id and the body, so the request
    // does not depend on the form staying alive, and later edits do not alter what is sent.
    const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
    const ResourceDefRef definition = self->definition_;
    const Json body = self->payload();
    const bool editing = self->isEdit();
    // row_ is read only for an edit; dereferencing it for a new record would be undefined.
    const QString id = editing ? valueText(jsonMember(*self->row_, "id")) : QString();
    std::optional<QString> failure;
    try {
        if (editing) {
            QCoro::Task<Json> request = client->update(definition->path, ApiId(id), body);
            co_await std::move(request);
        } else {
            QCoro::Task<Json> request = client->create(definition->path, body);
            co_await std::move(request);
        }
    } catch (const ApiException& error) {
        // An ApiException is put into words by humanError(), while other standard exceptions show
        // their own what() text. Either one sets `failure`, which alone decides the path below.
        failure = humanError(error);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure) {
        // 4. Every held page of every collection: lists and relation choices.
        if (container)
            invalidateResourcePages(*container);
        // The pages above are invalidated even if the form is gone, since the record is saved
        // either way; the notice and the result need the form.
        if (self && self->isShown()) {
            const AppLocalizations l10n = l10nOf(self);
            // The notice goes out before accept(), while the form is still open to find its host
            // by. Without a host only the notice is dropped; the form still ends with its result.
            if (OverlayHost* host = overlayHostFor(self))
                host->notices()->showNotice({.text = l10n.t(definition->singular()) + u' '
                                                     + l10n.t(editing ? QStringLiteral("updated") : QStringLiteral("created")),
                                             .tone = NoticeTone::success});
            // This true becomes the result of openResourceForm(), on which the detail page closes
            // itself.
            self->accept(true);
        }
    } else if (self && self->isShown()) {
        // 5.
        self->setError(failure);
    }
    // 6.
    if (self && self->isShown())
        self->setBusy(false);
}

void ResourceFormScreen::requestBack()
{
    // Hands leave_ the dirty flag as recheckDirty() last set it; the decision goes on to
    // discardOrSave(). The callback holds a QPointer, since the form may be gone by the time it
    // runs.
    leave_.leave(
        this, dirty_, [self = QPointer<ResourceFormScreen>(this)](UnsavedDecision decision) { return discardOrSave(self, decision); },
        QStringLiteral("resource-form:leave"));
}

QString ResourceFormScreen::titleText(const AppLocalizations& l10n) const
{
    // The singular is the resource's own word, lower-cased and not translated.
    return l10n.t(isEdit() ? QStringLiteral("Edit") : QStringLiteral("Add")) + u' ' + definition_->singular().toLower();
}

void ResourceFormScreen::changeEvent(QEvent* event)
{
    PageOverlay::changeEvent(event);
    // Renews texts only: open() is not run again, so the editors keep what was typed.
    if (event->type() == QEvent::LocaleChange && submit_)
        retranslateForm();
}

void ResourceFormScreen::retranslateForm()
{
    retranslate();
    const AppLocalizations l10n = l10nOf(this);
    submit_->setLabel(l10n.t(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Create")));
}

QCoro::Task<bool> openResourceForm(state::Container& container, QWidget* context, ResourceDefRef definition,
    std::optional<Json> row)
{
    // Without a host no form opens and the caller gets false, the same as for a form that closes
    // without a result; callers can take false as "nothing known to be saved".
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return false;
    auto* form = new ResourceFormScreen(container, std::move(definition), std::move(row));
    const std::optional<bool> saved = co_await host->showPage(form);
    co_return saved.value_or(false);
}

}  // namespace tillora
