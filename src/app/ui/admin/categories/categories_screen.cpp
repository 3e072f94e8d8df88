/*
 * Shows the categories as a grid of cards with a search, and starts adding, editing and deleting
 * them as far as the user's rights allow. showTree follows the category provider and keeps its
 * list in built_; rebuildCards makes cards_ from it, and showCards puts the ones matching query_
 * in shown_ and the grid. showPermissions keeps three flags that decide which controls appear and
 * which taps count. The form and the delete run as detached coroutines that can outlive the
 * screen, and they invalidate the provider afterwards so that the list loads again.
 */
#include "ui/admin/categories/categories_screen.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/admin/resource_page.h"
#include "data/admin/value_text.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/remote/page.h"
#include "data/sync/api_client_provider.h"
#include "data/user_permissions.h"
#include "http/url_path.h"
#include "ui/admin/categories/category_grid.h"
#include "ui/admin/confirm_destroy.h"
#include "ui/admin/list_failure_text.h"
#include "ui/admin/list_header.h"
#include "ui/admin/list_message.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/admin/row_menu.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kPlaceholderTiles = 12;
// One word with several uses: the resource name in permission checks, request paths and deletes,
// the header's name, and the translation key of the count. Changing it changes them all.
const QString kCategories = QStringLiteral("categories");

}  // namespace

// The subscriptions are made before the first showPermissions and showTree. Rights come before the
// tree, because showCards needs mayCreate_ to decide about the add button of an empty list.
CategoriesScreen::CategoriesScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      header_(new ListHeader(kCategories)),
      body_view_(new QStackedWidget),
      grid_(new CategoryGridView),
      message_(new ListMessage(QStringLiteral("categories_message")))
{
    setObjectName(QStringLiteral("categories_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    // Hidden until showPermissions has found that the user may create categories.
    header_->addButton()->hide();
    connect(header_->addButton(), &QPushButton::clicked, this, [this] {
        edit(std::nullopt);
    });
    connect(header_->clearAction(), &QAction::triggered, this, &CategoriesScreen::clearQuery);
    // Only typing arrives here; clearing the field by code does not, so clearQuery calls the
    // handler itself.
    connect(header_->search(), &QLineEdit::textEdited, this, &CategoriesScreen::onQueryChanged);

    // The centred message: failure, nothing found, nothing yet.
    connect(message_->action(), &QPushButton::clicked, this, [this] {
        // The button's meaning follows the body: retry after a failure, clear during a search, add
        // otherwise. The tests must match the labels set in showFailure and showCards.
        if (body_ == Body::failed)
            container_.invalidate(_categoryTree);
        else if (!query_.trimmed().isEmpty())
            clearQuery();
        else
            edit(std::nullopt);
    });

    // The grid becomes page 0 and the message page 1, the numbers used with setCurrentIndex below.
    body_view_->addWidget(grid_);
    body_view_->addWidget(message_);
    connect(grid_->cardDelegate(), &CategoryCardDelegate::tapped, this, &CategoriesScreen::tapCard);
    connect(grid_->cardDelegate(), &CategoryCardDelegate::menuRequested, this,
            [this](int row, QRect) { openMenu(row); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(makeDivider());
    layout->addWidget(body_view_, 1);

    permissions_ = container_.listen(userPermissionsProvider, [this](const auto*, const auto&) { showPermissions(); });
    // A failed load is shown here, not logged.
    tree_ = container_.listen(
        _categoryTree, [this](const auto*, const auto&) { showTree(); }, false,
        [this](std::exception_ptr) { showTree(); });
    retranslate();
    showPermissions();
    showTree();
}

CategoriesScreen::~CategoriesScreen() = default;

QLineEdit* CategoriesScreen::searchField() const
{
    return header_->search();
}

QPushButton* CategoriesScreen::addButton() const
{
    return header_->addButton();
}

void CategoriesScreen::onQueryChanged(const QString& text)
{
    query_ = text;
    // The untrimmed text counts here, unlike in the empty message. Two typed spaces show the clear
    // action but are not treated as a search there.
    header_->clearAction()->setVisible(!query_.isEmpty());
    // While loading or failed the query is only stored, since showCards would replace that body.
    // It takes effect when showTree next shows cards.
    if (body_ == Body::cards || body_ == Body::empty)
        showCards();
}

void CategoriesScreen::clearQuery()
{
    header_->search()->clear();
    onQueryChanged(QString());
}

// Called for each change of the provider and once at the start. An error wins over a value; with
// neither, placeholder tiles appear.
void CategoriesScreen::showTree()
{
    const state::AsyncValue<std::vector<Json>> value = container_.read(_categoryTree);
    if (value.isError()) {
        failure_ = value.error();
        showFailure();
    } else if (value.hasValue()) {
        // A reload keeps these cards until the new list arrives.
        if (value.sharedValue() != built_) {
            built_ = value.sharedValue();
            rebuildCards();
        }
        showCards();
    } else {
        body_ = Body::loading;
        // Forgetting the list makes the next one count as new, so its cards are built even if
        // nothing in it has changed.
        built_.reset();
        header_->count()->hide();
        grid_->cards()->setPlaceholders(kPlaceholderTiles);
        body_view_->setCurrentIndex(0);
    }
}

// Empties shown_ and the grid before replacing cards_, so that nothing taken from the old cards is
// still on display at that moment. The caller has to follow with showCards to fill the grid again.
void CategoriesScreen::rebuildCards()
{
    shown_.clear();
    grid_->cards()->setCards({});
    cards_ = built_ ? _cards(l10nOf(this), *built_) : std::vector<Category>();
}

// Filters cards_ by the query and chooses between the grid and the empty message. It sets body_
// itself, so callers must first make sure that a list has been loaded.
void CategoriesScreen::showCards()
{
    const AppLocalizations l10n = l10nOf(this);
    shown_ = _apply(cards_, query_);
    grid_->cards()->setCards(shown_);
    header_->count()->setText(QString::number(shown_.size()) + u' ' + l10n.t(kCategories));
    header_->count()->show();
    if (!shown_.empty()) {
        body_ = Body::cards;
        body_view_->setCurrentIndex(0);
        return;
    }
    body_ = Body::empty;
    body_view_->setCurrentIndex(1);
    const bool searching = !query_.trimmed().isEmpty();
    if (searching) {
        message_->showMessage(glyphs::searchOff, l10n.t(QStringLiteral("No categories found")),
                              l10n.t(QStringLiteral("Try a different name")));
        message_->setAction(l10n.t(QStringLiteral("Clear")), glyphs::close, false);
    } else {
        message_->showMessage(glyphs::category, l10n.t(QStringLiteral("No categories yet")),
                              l10n.t(QStringLiteral("Start by adding your first category")));
        message_->setAction(l10n.t(QStringLiteral("Add category")), glyphs::add, true);
    }
    // Clearing a search is open to everyone, while adding a category needs the right to create.
    message_->action()->setVisible(searching || mayCreate_);
}

void CategoriesScreen::showFailure()
{
    // The body is set first because the button's click handler reads it to know that it means
    // retry.
    body_ = Body::failed;
    shown_.clear();
    grid_->cards()->setCards({});
    const AppLocalizations l10n = l10nOf(this);
    header_->count()->hide();
    body_view_->setCurrentIndex(1);
    message_->showMessage(glyphs::cloudOff, l10n.t(QStringLiteral("Could not load categories")),
                          l10n.t(listFailureText(failure_)));
    message_->setAction(l10n.t(QStringLiteral("Retry")), glyphs::refresh, true);
}

// Reads the rights anew and brings the controls in line with them. Either of edit and destroy is
// enough for the card menu; with destroy alone the menu is there but a tap on the card does
// nothing.
void CategoriesScreen::showPermissions()
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    mayCreate_ = allowed(rights, kCategories, QStringLiteral("create"));
    mayEdit_ = allowed(rights, kCategories, QStringLiteral("edit"));
    mayDestroy_ = allowed(rights, kCategories, QStringLiteral("destroy"));
    header_->addButton()->setVisible(mayCreate_);
    grid_->cardDelegate()->setHasMenu(mayEdit_ || mayDestroy_);
    grid_->setCursor(mayEdit_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    grid_->viewport()->update();
    // Of the bodies, the empty one has a button that depends on mayCreate_, so it is built again
    // when the rights change.
    if (body_ == Body::empty)
        showCards();
}

void CategoriesScreen::tapCard(int row)
{
    const Category* card = grid_->cards()->card(row);
    // The right is tested here as well as in the cursor's shape, since the grid reports taps
    // whatever the rights are.
    if (!card || !mayEdit_)
        return;
    edit(card->row);
}

// Without a category the form starts empty and creates a new one.
void CategoriesScreen::edit(std::optional<Json> category)
{
    runDetached(editOnce(this, std::move(category)), QStringLiteral("categories:edit"));
}

QCoro::Task<> CategoriesScreen::editOnce(QPointer<CategoriesScreen> self, std::optional<Json> category)
{
    // A second tap while the first one's form is on its way opens nothing more.
    if (!self || self->editing_)
        co_return;
    self->editing_ = true;
    QCoro::Task<> editing = _openEditor(self.data(), self->container_.weak(), std::move(category));
    co_await std::move(editing);
    // The screen may have been destroyed while the form was open; the guarded pointer is then null
    // and there is no flag left to clear.
    if (self)
        self->editing_ = false;
}

void CategoriesScreen::openMenu(int row)
{
    const Category* card = grid_->cards()->card(row);
    if (!card || !(mayEdit_ || mayDestroy_))
        return;
    // A copy, because a reload can replace the cards while the menu is open.
    const Category chosen = *card;
    auto* menu = new RowMenu(QStringLiteral("category_menu"), mayEdit_, mayDestroy_, this);
    // Inside this lambda row is the category's JSON and no longer the row number.
    connect(menu, &RowMenu::editChosen, this, [this, row = chosen.row] {
        // The rights can change while the menu is open, so they are tested again when an entry is
        // chosen.
        if (mayEdit_)
            edit(row);
    });
    connect(menu, &RowMenu::deleteChosen, this, [this, chosen] {
        if (mayDestroy_)
            runDetached(_confirmDelete(this, container_.weak(), chosen), QStringLiteral("categories:delete"));
    });
    const QRect button = grid_->partsOf(row).menu;
    menu->popUpAt(grid_->viewport(), button);
}

void CategoriesScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslate();
        if (built_) {
            // The cards are made with the language in hand, so a repaint would not be enough: they
            // are built again from the same list and then filtered.
            rebuildCards();
            showCards();
        } else if (body_ == Body::failed) {
            showFailure();
        }
    }
}

// Sets the header's texts only. Those of the message and the count are made in showCards and
// showFailure, which changeEvent runs afterwards.
void CategoriesScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    header_->title()->setText(l10n.t(QStringLiteral("Categories")));
    header_->subtitle()->setText(l10n.t(QStringLiteral("Manage the categories on your menu")));
    header_->addButton()->setText(l10n.t(QStringLiteral("Add category")));
    header_->search()->setPlaceholderText(l10n.t(QStringLiteral("Search categories...")));
    header_->clearAction()->setToolTip(l10n.t(QStringLiteral("Clear")));
    header_->clearAction()->setText(l10n.t(QStringLiteral("Clear")));
}

// Opens the form for a new or a listed category. For a listed one it first asks the cloud for all
// translations and lays the answer over the listed row.
QCoro::Task<> _openEditor(QPointer<QWidget> context, state::WeakContainer container, std::optional<Json> category)
{
    if (!context || !container)
        co_return;
    std::optional<Json> row = category;
    const Json id = category ? jsonMember(*category, "id") : Json();
    // A category without an id cannot be asked for, so the form takes the listed row as it is.
    if (category && !id.is_null()) {
        const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
        Json query = Json::object();
        query["return_all_translations"] = "true";
        const QString path = UrlPath(kCategories).segment(valueText(id)).text();
        try {
            QCoro::Task<Json> fetching = client->get(path, std::move(query));
            const Json fetched = co_await std::move(fetching);
            if (fetched.is_object()) {
                // Fetched fields replace listed ones of the same name and the others stay. A
                // listed id 7 and name A with a fetched name B give id 7 and name B.
                for (const auto& [key, value] : fetched.items())
                    (*row)[key] = value;
            }
        } catch (const ApiException&) {
            // Silent: the form starts from the listed category.
        }
    }
    // The request may have taken a while; if the screen has been left or hidden by now, no form
    // opens and nothing is reloaded.
    if (!context || !context->isVisible() || !container)
        co_return;
    QCoro::Task<bool> editing = openResourceForm(*container, context, categoriesResource(), std::move(row));
    co_await std::move(editing);
    // Saved or not, the list loads again.
    if (container)
        container->invalidate(_categoryTree);
}

// The category comes by value, so its name and id stay the same through the question and the
// request, whatever the grid shows by then.
QCoro::Task<> _confirmDelete(QPointer<QWidget> context, state::WeakContainer container, Category category)
{
    if (!context || !container)
        co_return;
    // The notices go where they would have gone when the delete began.
    const QPointer<OverlayHost> host = overlayHostFor(context);
    if (!host)
        co_return;
    // Fetched before the wait, as the notices below need it when the context may already be gone.
    const AppLocalizations l10n = l10nOf(context);
    ConfirmTexts question{
        .title = l10n.t(QStringLiteral("Delete category?")),
        .message = QStringLiteral("“") + category.displayName + QStringLiteral("” ")
                   + l10n.t(QStringLiteral("will be permanently removed.")),
        .cancel = l10n.t(QStringLiteral("Cancel")),
        .confirm = l10n.t(QStringLiteral("Delete")),
        .objectName = QStringLiteral("category_delete_dialog"),
        .destructive = true,
    };
    // It goes on when the screen is left meanwhile.
    QCoro::Task<DestroyOutcome> deleting = confirmAndDestroy(
        host, container, std::move(question), kCategories, ApiId(valueText(jsonMember(category.row, "id"))));
    const DestroyOutcome outcome = co_await std::move(deleting);
    // Saying no leaves everything as it was, without a notice or a reload.
    if (outcome.kind == DestroyOutcome::Kind::declined)
        co_return;
    // A refusal shows the outcome's own message after the translated lead. Nothing is invalidated,
    // so the cards stay as they are.
    if (outcome.kind == DestroyOutcome::Kind::refused) {
        if (host)
            host->notices()->showNotice({.text = l10n.t(QStringLiteral("Delete failed:")) + u' ' + outcome.message});
        co_return;
    }
    // The container and the host are tested separately: the reload still happens when there is
    // nowhere left to show the notice.
    if (container) {
        container->invalidate(_categoryTree);
        invalidateResourcePages(*container);
    }
    if (host)
        host->notices()->showNotice({.text = l10n.t(QStringLiteral("Category deleted"))});
}

}  // namespace tillora
