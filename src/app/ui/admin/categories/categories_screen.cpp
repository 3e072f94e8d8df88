#include "ui/admin/categories/categories_screen.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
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
#include "ui/admin/categories/category_menu.h"
#include "ui/admin/confirm_destroy.h"
#include "ui/admin/list_failure_text.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/admin/resource_form_screen.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kPlaceholderTiles = 12;
const QString kCategories = QStringLiteral("categories");

}  // namespace

CategoriesScreen::CategoriesScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      title_(new QLabel),
      count_(new QLabel),
      subtitle_(new QLabel),
      add_(new QPushButton),
      search_(new QLineEdit),
      clear_(nullptr),
      body_view_(new QStackedWidget),
      grid_(new CategoryGridView),
      messageIcon_(new QLabel),
      messageTitle_(new QLabel),
      messageText_(new QLabel),
      messageAction_(new QPushButton)
{
    setObjectName(QStringLiteral("categories_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);

    // The header, white with a rule below.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("categories_header"));
    header->setProperty("tilloraRole", QStringLiteral("listArea"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 16, 20, 12);
    headerLayout->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    title_->setObjectName(QStringLiteral("categories_title"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 22, .weight = 600}).applyTo(title_);
    count_->setObjectName(QStringLiteral("categories_count"));
    count_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 11px; padding: 2px 10px;")
                              .arg(colors::color(colors::primaryContainer).name(),
                                   colors::color(colors::onPrimaryContainer).name()));
    TilloraType::text({.size = 12, .weight = 600}).applyTo(count_);
    count_->hide();
    add_->setObjectName(QStringLiteral("categories_add"));
    add_->setIcon(glyphIcon(glyphs::add, colors::color(colors::white)));
    add_->setIconSize(QSize(20, 20));
    add_->setCursor(Qt::PointingHandCursor);
    add_->hide();
    connect(add_, &QPushButton::clicked, this, [this] {
        edit(std::nullopt);
    });
    titleRow->addWidget(title_);
    titleRow->addWidget(count_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    titleRow->addWidget(add_, 0, Qt::AlignVCenter);
    subtitle_->setObjectName(QStringLiteral("categories_subtitle"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(subtitle_);
    search_->setObjectName(QStringLiteral("categories_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(glyphIcon(glyphs::close, colors::color(colors::muted)), QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("categories_clear"));
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, &CategoriesScreen::clearQuery);
    connect(search_, &QLineEdit::textEdited, this, &CategoriesScreen::onQueryChanged);
    headerLayout->addLayout(titleRow);
    headerLayout->addWidget(subtitle_);
    headerLayout->addSpacing(8);
    headerLayout->addWidget(search_);

    // The centred message: failure, nothing found, nothing yet.
    auto* message = new QWidget;
    message->setObjectName(QStringLiteral("categories_message"));
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->setContentsMargins(24, 24, 24, 24);
    messageLayout->setSpacing(10);
    messageIcon_->setAlignment(Qt::AlignCenter);
    messageTitle_->setObjectName(QStringLiteral("categories_message_title"));
    messageTitle_->setAlignment(Qt::AlignCenter);
    messageTitle_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 17, .weight = 600}).applyTo(messageTitle_);
    messageText_->setObjectName(QStringLiteral("categories_message_text"));
    messageText_->setAlignment(Qt::AlignCenter);
    messageText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(messageText_);
    messageAction_->setObjectName(QStringLiteral("categories_message_action"));
    messageAction_->setIconSize(QSize(20, 20));
    messageAction_->setCursor(Qt::PointingHandCursor);
    connect(messageAction_, &QPushButton::clicked, this, [this] {
        if (body_ == Body::failed)
            container_.invalidate(_categoryTree);
        else if (!query_.trimmed().isEmpty())
            clearQuery();
        else
            edit(std::nullopt);
    });
    messageLayout->addStretch(1);
    messageLayout->addWidget(messageIcon_, 0, Qt::AlignHCenter);
    messageLayout->addWidget(messageTitle_);
    messageLayout->addWidget(messageText_);
    messageLayout->addSpacing(6);
    messageLayout->addWidget(messageAction_, 0, Qt::AlignHCenter);
    messageLayout->addStretch(2);

    body_view_->addWidget(grid_);
    body_view_->addWidget(message);
    connect(grid_->cardDelegate(), &CategoryCardDelegate::tapped, this, &CategoriesScreen::tapCard);
    connect(grid_->cardDelegate(), &CategoryCardDelegate::menuRequested, this,
            [this](int row, QRect) { openMenu(row); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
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

void CategoriesScreen::onQueryChanged(const QString& text)
{
    query_ = text;
    clear_->setVisible(!query_.isEmpty());
    if (body_ == Body::cards || body_ == Body::empty)
        showCards();
}

void CategoriesScreen::clearQuery()
{
    search_->clear();
    onQueryChanged(QString());
}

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
        built_.reset();
        count_->hide();
        grid_->cards()->setPlaceholders(kPlaceholderTiles);
        body_view_->setCurrentIndex(0);
    }
}

void CategoriesScreen::rebuildCards()
{
    shown_.clear();
    grid_->cards()->setCards({});
    cards_ = built_ ? _cards(l10nOf(this), *built_) : std::vector<Category>();
}

void CategoriesScreen::showCards()
{
    const AppLocalizations l10n = l10nOf(this);
    shown_ = _apply(cards_, query_);
    grid_->cards()->setCards(shown_);
    count_->setText(QString::number(shown_.size()) + u' ' + l10n.t(kCategories));
    count_->show();
    if (!shown_.empty()) {
        body_ = Body::cards;
        body_view_->setCurrentIndex(0);
        return;
    }
    body_ = Body::empty;
    body_view_->setCurrentIndex(1);
    const bool searching = !query_.trimmed().isEmpty();
    messageIcon_->setPixmap(glyphIcon(searching ? glyphs::searchOff : glyphs::category, colors::color(colors::muted))
                                .pixmap(52, 52));
    messageTitle_->setText(l10n.t(searching ? QStringLiteral("No categories found")
                                            : QStringLiteral("No categories yet")));
    messageText_->setText(l10n.t(searching ? QStringLiteral("Try a different name")
                                           : QStringLiteral("Start by adding your first category")));
    if (searching) {
        messageAction_->setText(l10n.t(QStringLiteral("Clear")));
        messageAction_->setProperty("variant", QStringLiteral("text"));
        messageAction_->setIcon(glyphIcon(glyphs::close, colors::color(colors::primary)));
    } else {
        messageAction_->setText(l10n.t(QStringLiteral("Add category")));
        messageAction_->setProperty("variant", QVariant());
        messageAction_->setIcon(glyphIcon(glyphs::add, colors::color(colors::white)));
    }
    messageAction_->setVisible(searching || mayCreate_);
    messageAction_->style()->unpolish(messageAction_);
    messageAction_->style()->polish(messageAction_);
}

void CategoriesScreen::showFailure()
{
    body_ = Body::failed;
    shown_.clear();
    grid_->cards()->setCards({});
    const AppLocalizations l10n = l10nOf(this);
    count_->hide();
    body_view_->setCurrentIndex(1);
    messageIcon_->setPixmap(glyphIcon(glyphs::cloudOff, colors::color(colors::muted)).pixmap(52, 52));
    messageTitle_->setText(l10n.t(QStringLiteral("Could not load categories")));
    messageText_->setText(l10n.t(listFailureText(failure_)));
    messageAction_->setText(l10n.t(QStringLiteral("Retry")));
    messageAction_->setProperty("variant", QVariant());
    messageAction_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::white)));
    messageAction_->setVisible(true);
    messageAction_->style()->unpolish(messageAction_);
    messageAction_->style()->polish(messageAction_);
}

void CategoriesScreen::showPermissions()
{
    const PermissionState rights = currentPermissions(container_.read(userPermissionsProvider));
    mayCreate_ = allowed(rights, kCategories, QStringLiteral("create"));
    mayEdit_ = allowed(rights, kCategories, QStringLiteral("edit"));
    mayDestroy_ = allowed(rights, kCategories, QStringLiteral("destroy"));
    add_->setVisible(mayCreate_);
    grid_->cardDelegate()->setHasMenu(mayEdit_ || mayDestroy_);
    grid_->setCursor(mayEdit_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    grid_->viewport()->update();
    if (body_ == Body::empty)
        showCards();
}

void CategoriesScreen::tapCard(int row)
{
    const Category* card = grid_->cards()->card(row);
    if (!card || !mayEdit_)
        return;
    edit(card->row);
}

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
    if (self)
        self->editing_ = false;
}

void CategoriesScreen::openMenu(int row)
{
    const Category* card = grid_->cards()->card(row);
    if (!card || !(mayEdit_ || mayDestroy_))
        return;
    const Category chosen = *card;
    auto* menu = new CategoryMenu(mayEdit_, mayDestroy_, this);
    connect(menu, &CategoryMenu::editChosen, this, [this, row = chosen.row] {
        if (mayEdit_)
            edit(row);
    });
    connect(menu, &CategoryMenu::deleteChosen, this, [this, chosen] {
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
            rebuildCards();
            showCards();
        } else if (body_ == Body::failed) {
            showFailure();
        }
    }
}

void CategoriesScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Categories")));
    subtitle_->setText(l10n.t(QStringLiteral("Manage the categories on your menu")));
    add_->setText(l10n.t(QStringLiteral("Add category")));
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search categories...")));
    clear_->setToolTip(l10n.t(QStringLiteral("Clear")));
    clear_->setText(l10n.t(QStringLiteral("Clear")));
}

QCoro::Task<> _openEditor(QPointer<QWidget> context, state::WeakContainer container, std::optional<Json> category)
{
    if (!context || !container)
        co_return;
    std::optional<Json> row = category;
    const Json id = category ? jsonMember(*category, "id") : Json();
    if (category && !id.is_null()) {
        const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
        Json query = Json::object();
        query["return_all_translations"] = "true";
        const QString path = UrlPath(kCategories).segment(valueText(id)).text();
        try {
            QCoro::Task<Json> fetching = client->get(path, std::move(query));
            const Json fetched = co_await std::move(fetching);
            if (fetched.is_object()) {
                for (const auto& [key, value] : fetched.items())
                    (*row)[key] = value;
            }
        } catch (const ApiException&) {
            // Silent: the form starts from the listed category.
        }
    }
    if (!context || !context->isVisible() || !container)
        co_return;
    QCoro::Task<bool> editing = openResourceForm(*container, context, categoriesResource(), std::move(row));
    co_await std::move(editing);
    // Saved or not, the list loads again.
    if (container)
        container->invalidate(_categoryTree);
}

QCoro::Task<> _confirmDelete(QPointer<QWidget> context, state::WeakContainer container, Category category)
{
    if (!context || !container)
        co_return;
    // The notices go where they would have gone when the delete began.
    const QPointer<OverlayHost> host = overlayHostFor(context);
    if (!host)
        co_return;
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
    if (outcome.kind == DestroyOutcome::Kind::declined)
        co_return;
    if (outcome.kind == DestroyOutcome::Kind::refused) {
        if (host)
            host->notices()->showNotice({.text = l10n.t(QStringLiteral("Delete failed:")) + u' ' + outcome.message});
        co_return;
    }
    if (container) {
        container->invalidate(_categoryTree);
        invalidateResourcePages(*container);
    }
    if (host)
        host->notices()->showNotice({.text = l10n.t(QStringLiteral("Category deleted"))});
}

}  // namespace tillora
