/*
 * Lays out one record as pairs of heading and value labels and lets the user edit or delete it.
 * The constructor builds the labels once; their texts are set by finding them again by object
 * name, so the names given in fillBody() and looked up in retranslateDetail() must match. Both
 * button actions run as static coroutines that hold the page through a QPointer, because it may be
 * destroyed while they wait. Which buttons show is worked out anew on a permission change and on a
 * language change.
 */
#include "ui/admin/resource_detail_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/admin/resource_page.h"
#include "data/admin/value_text.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "data/user_permissions.h"
#include "ui/admin/confirm_destroy.h"
#include "ui/admin/list_parts.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kColumnWidth = 720;

// One shared string, made on first use, so callers may keep the reference.
const QString& dash()
{
    static const QString text = QStringLiteral("—");
    return text;
}

// A value that stands for nothing: null, or an empty text.
bool isEmptyValue(const Json& value)
{
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

}  // namespace

QString _label(const QString& key)
{
    // Skipping empty parts keeps word[0] valid below: "vat__rate" splits into "vat" and "rate" and
    // reads "Vat Rate", and a key of underscores alone gives an empty heading.
    QStringList words = QString(key).replace(u'_', u' ').split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(u' ');
}

QString _render(const Json& value, const AppLocalizations& l10n)
{
    if (value.is_null())
        return dash();
    if (value.is_boolean())
        return l10n.t(value.get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The order of the tests decides: an object with both "formatted" and "name" counts as money.
    // With "formatted" null and "amount" 12 the amount is shown; with both null, the dash.
    if (value.is_object()) {
        // A money value: its formatted text, else (as the lists read money)
        // its amount, never the word null.
        if (value.contains("formatted")) {
            for (const char* key : {"formatted", "amount"}) {
                if (const Json& shown = jsonMember(value, key); !shown.is_null())
                    return valueText(shown);
            }
            return dash();
        }
        // A related record or a status.
        if (const auto name = value.find("name"); name != value.end())
            return name->is_null() ? dash() : valueText(*name);
        // Reached only when the object has neither a "formatted" nor a "name" key: {"a": 1, "b":
        // 2} reads "a: 1, b: 2".
        QStringList pairs;
        for (const auto& [key, entry] : value.items())
            pairs << fromUtf8(key) + QStringLiteral(": ") + valueText(entry);
        return pairs.join(QStringLiteral(", "));
    }
    if (value.is_array()) {
        if (value.empty())
            return dash();
        QStringList parts;
        for (const Json& element : value) {
            // Starts at the whole element and moves to its "name" or "formatted" when that is not
            // null. In a list the name wins over the formatted text, the reverse of an object on
            // its own.
            const Json* shown = &element;
            if (element.is_object()) {
                if (const Json& name = jsonMember(element, "name"); !name.is_null())
                    shown = &name;
                else if (const Json& formatted = jsonMember(element, "formatted"); !formatted.is_null())
                    shown = &formatted;
            }
            parts << valueText(*shown);
        }
        return parts.join(QStringLiteral(", "));
    }
    return valueText(value);
}

// The page keeps its own row but only a reference to the container, which must outlive it.
ResourceDetailScreen::ResourceDetailScreen(state::Container& container, ResourceDefRef definition, Json row,
    QWidget* parent)
    : PageOverlay(QString(), new QScrollArea, parent),
      container_(container),
      definition_(std::move(definition)),
      row_(std::move(row)),
      edit_(barIconButton(QStringLiteral("resource_detail_edit"), glyphs::edit)),
      delete_(barIconButton(QStringLiteral("resource_detail_delete"), glyphs::deleteOutline))
{
    setObjectName(QStringLiteral("resource_detail"));
    setSurfaceColor(colors::color(colors::page));
    addBarAction(edit_);
    addBarAction(delete_);
    connect(edit_, &QToolButton::clicked, this, [this] { runDetached(edit(), QStringLiteral("resource-detail:edit")); });
    connect(delete_, &QToolButton::clicked, this,
            [this] { runDetached(confirmDelete(), QStringLiteral("resource-detail:delete")); });

    // The cast holds because the initialiser list hands PageOverlay a QScrollArea as its content;
    // change both together.
    auto* scroll = static_cast<QScrollArea*>(content());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget;
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(24, 16, 24, 32);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("resource_detail_entries"));
    column->setMaximumWidth(kColumnWidth);
    centring->addWidget(column, 1);
    entries_ = new QVBoxLayout(column);
    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(0);
    // This stretch takes the spare height and must stay the last item, as fillBody() inserts
    // everything just before it.
    entries_->addStretch(1);
    scroll->setWidget(area);
    // Needs entries_ and its stretch in place, and has to come before retranslateDetail(), which
    // fills the labels made here.
    fillBody();

    // The actions follow the signed-in user's rights; none while they load.
    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showActions(); });
    // Sets the first texts and, through showActions(), the first state of the buttons, without
    // waiting for a permission change.
    retranslateDetail();
}

ResourceDetailScreen::~ResourceDetailScreen() = default;

bool ResourceDetailScreen::isHidden(const QString& key) const
{
    // Looks the key up among the form's fields. A key without a field counts as not hidden.
    for (const FieldDef& field : definition_->fields) {
        if (field.key == key)
            return field.obscure;
    }
    return false;
}

void ResourceDetailScreen::fillBody()
{
    // Only an object has entries to list; with any other row the body stays empty.
    if (!row_.is_object())
        return;
    bool first = true;
    for (const auto& [key, value] : row_.items()) {
        if (key == "id")
            continue;
        const QString name = fromUtf8(key);
        // count() - 1 is the index of the stretch. The first entry goes in at 0 without a divider;
        // for the second, the divider goes in at 1 and the entry at 2, with the stretch still
        // last.
        if (!first)
            entries_->insertWidget(entries_->count() - 1, makeDivider());
        first = false;
        auto* entry = new QWidget;
        auto* layout = new QVBoxLayout(entry);
        layout->setContentsMargins(4, 10, 4, 10);
        layout->setSpacing(2);
        auto* heading = new QLabel(_label(name));
        heading->setObjectName(QStringLiteral("detail.%1.label").arg(name));
        heading->setTextFormat(Qt::PlainText);
        TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(heading);
        // Left without text: retranslateDetail() fills it, so a language change can render the
        // value again.
        auto* shown = new QLabel;
        shown->setObjectName(QStringLiteral("detail.%1").arg(name));
        // Cloud text is shown as written, never read as markup.
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        TilloraType::text({.color = colors::color(colors::ink), .size = 15}).applyTo(shown);
        layout->addWidget(heading);
        layout->addWidget(shown);
        entries_->insertWidget(entries_->count() - 1, entry);
    }
}

void ResourceDetailScreen::showActions()
{
    // Reads the permissions itself instead of taking the listener's arguments, so
    // retranslateDetail() can call it too. A button needs both the definition's consent and the
    // user's right; a resource without form fields offers no Edit, whatever the user may do.
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    edit_->setVisible(definition_->canWrite() && allowed(rights, definition_->path, QStringLiteral("edit")));
    delete_->setVisible(definition_->canDelete && allowed(rights, definition_->path, QStringLiteral("destroy")));
}

void ResourceDetailScreen::retranslateDetail()
{
    retranslate();
    const AppLocalizations l10n = l10nOf(this);
    edit_->setToolTip(l10n.t(QStringLiteral("Edit")));
    delete_->setToolTip(l10n.t(QStringLiteral("Delete")));
    showActions();
    if (!row_.is_object())
        return;
    // Every text starts at the page's start edge, whatever its own language.
    const Qt::Alignment start = (l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (const auto& [key, value] : row_.items()) {
        auto* shown = findChild<QLabel*>(QStringLiteral("detail.%1").arg(fromUtf8(key)));
        // The loop meets "id" as well, for which fillBody() made no label.
        if (!shown)
            continue;
        // AlignAbsolute in `start` keeps Qt from mirroring the flag in a right-to-left layout,
        // which would turn AlignRight back to the left.
        shown->setAlignment(start);
        if (auto* heading = findChild<QLabel*>(QStringLiteral("detail.%1.label").arg(fromUtf8(key))))
            heading->setAlignment(start);
        // A hidden value shows the same eight dots whatever its length, or the dash when empty,
        // and does not pass through _render().
        if (isHidden(fromUtf8(key)))
            shown->setText(isEmptyValue(value) ? dash() : QStringLiteral("••••••••"));
        else
            shown->setText(_render(value, l10n));
    }
}

QString ResourceDetailScreen::titleText(const AppLocalizations&) const
{
    // The title reader may be unset, and calling an empty std::function would throw.
    return definition_->rowTitle ? definition_->rowTitle(row_) : QString();
}

void ResourceDetailScreen::changeEvent(QEvent* event)
{
    PageOverlay::changeEvent(event);
    // entries_ is null until the constructor has made the column; a locale change before that has
    // nothing to fill.
    if (event->type() == QEvent::LocaleChange && entries_)
        retranslateDetail();
}

QCoro::Task<> ResourceDetailScreen::edit()
{
    // A member coroutine would go on using `this` after the page is destroyed; the static one can
    // test its pointer after each wait.
    return runEdit(QPointer<ResourceDetailScreen>(this));
}

// Once the form has closed, this page closes only if the form saved, and only if the page itself
// still exists and has not finished meanwhile.
QCoro::Task<> ResourceDetailScreen::runEdit(QPointer<ResourceDetailScreen> self)
{
    if (!self || !self->isShown())
        co_return;
    QCoro::Task<bool> editing = openResourceForm(self->container_, self, self->definition_, self->row_);
    const bool saved = co_await std::move(editing);
    // The form reloaded the lists; the values here are the old ones.
    if (saved && self && self->isShown())
        self->dismiss();
}

QCoro::Task<> ResourceDetailScreen::confirmDelete()
{
    return runDelete(QPointer<ResourceDetailScreen>(this));
}

QCoro::Task<> ResourceDetailScreen::runDelete(QPointer<ResourceDetailScreen> self)
{
    if (!self || !self->isShown())
        co_return;
    // Everything the deletion needs is read from the page before the wait. For "Stock movements"
    // the English question is "Delete stock movement?" and the notice "Stock movement deleted".
    const ResourceDefRef definition = self->definition_;
    const Json id = jsonMember(self->row_, "id");
    const AppLocalizations l10n = l10nOf(self);
    // The resource's own word, lower-cased, is not translated.
    PageDelete what{
        .question = deleteQuestion(l10n, l10n.t(QStringLiteral("Delete")) + u' ' + definition->singular().toLower() + u'?',
                                   self->titleText(l10n), QStringLiteral("resource_delete_dialog")),
        .resource = definition->path,
        .id = ApiId(valueText(id)),
        // Every held page of every collection: lists, counters, choices.
        .invalidate = [](state::Container& container) { invalidateResourcePages(container); },
        .deletedNotice = l10n.t(definition->singular()) + u' ' + l10n.t(QStringLiteral("deleted")),
    };
    QCoro::Task<> deleting = deleteFromPage(QPointer<PageOverlay>(self.data()), self->container_.weak(), std::move(what));
    co_await std::move(deleting);
}

QCoro::Task<> openResourceDetail(state::Container& container, QWidget* context, ResourceDefRef definition, Json row)
{
    // Without a host around `context` nothing opens and the task ends at once.
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return;
    auto* detail = new ResourceDetailScreen(container, std::move(definition), std::move(row));
    QCoro::Task<std::optional<bool>> shown = host->showPage(detail);
    co_await std::move(shown);
}

}  // namespace tillora
