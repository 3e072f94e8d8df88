/*
 * Draws the register's menu from the menu provider's value, the search text and the chain of open
 * folders, and turns taps into cart lines. A change to the query, the path, the loaded menu or the
 * locale ends in one full redraw, which throws the old content away and builds folders, tiles, a
 * message or a loading ring anew. Tiles are made as their rows come into view, so layout and
 * scrolling both lead to the grid. An event filter on the content measures sideways drags and
 * turns a fast one into a step up. Adding a product is a coroutine that may outlive the panel, so
 * it checks its pointers after waiting.
 */
#include "ui/pos/menu_panel.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/repositories/cloud_values.h"
#include "data/settings/can_start_new_sale.h"
#include "data/settings/settings_api.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/breadcrumb.h"
#include "ui/pos/category_button.h"
#include "ui/pos/menu_price.h"
#include "ui/pos/modifier_picker.h"
#include "ui/pos/product_grid.h"
#include "ui/pos/product_search.h"
#include "ui/pos/product_tile.h"
#include "ui/pos/register_error_text.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

// Least speed, in pixels a second, for a drag to count as a swipe: 30 pixels in 100 ms give 300
// and pass, 20 pixels give 200 and do not.
constexpr double kSwipeVelocity = 250.0;
// The stretch of the drag the velocity is measured over.
constexpr qint64 kVelocityWindowMs = 100;

// The menu area's ground: it takes presses, so that a drag that starts
// between the tiles is followed too.
class MenuCanvas : public QWidget {
public:
    MenuCanvas() { setObjectName(QStringLiteral("pos_menu_canvas")); }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// A value that is absent or not a list reads as an empty list.
const Json& listOf(const Json& object, const char* key)
{
    // Static because the function returns a reference: the fallback has to outlive the call. For
    // the same reason the object passed in must live as long as the result is used.
    static const Json empty = Json::array();
    const Json& value = jsonMember(object, key);
    return value.is_array() ? value : empty;
}

// Brings ids to whole numbers so that 7 and 7.0 compare equal; 7.9 becomes 7. Text, null or a
// missing member gives nullopt, which callers must not treat as an id.
std::optional<qint64> truncatedNumber(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    return qint64(std::trunc(value.get<double>()));
}

// A null, missing or empty thumbnail counts as no picture.
bool hasThumbnail(const Json& product)
{
    const Json& thumbnail = jsonMember(product, "thumbnail");
    return thumbnail.is_string() && !thumbnail.get<std::string>().empty();
}

}  // namespace

// The search callback calls redraw, which uses the breadcrumb and the scroll area, so it may run
// only once both are built. The closing redraw draws the first content from whatever state the
// menu is in by then.
MenuPanel::MenuPanel(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      search_(makeProductSearch(QStringLiteral("pos_menu_search"), this,
                                [this](const QString& query) {
                                    query_ = query;
                                    redraw();
                                })),
      breadcrumb_(new Breadcrumb),
      area_(new QScrollArea),
      appState_(QGuiApplication::applicationState())
{
    setObjectName(QStringLiteral("pos_menu_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    column->addWidget(search_);

    breadcrumb_->hide();
    connect(breadcrumb_, &Breadcrumb::backRequested, this, &MenuPanel::goUp);
    connect(breadcrumb_, &Breadcrumb::homeRequested, this, &MenuPanel::goHome);
    connect(breadcrumb_, &Breadcrumb::jumpRequested, this, &MenuPanel::jumpTo);
    column->addSpacing(8);
    column->addWidget(breadcrumb_);
    column->addSpacing(8);

    area_->setObjectName(QStringLiteral("pos_menu_area"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    // The viewport can change width without the panel being resized, for example when the vertical
    // scroll bar appears, so its own resize events have to lay out the grid too.
    area_->viewport()->installEventFilter(this);
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showVisibleRows(); });
    column->addWidget(area_, 1);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MenuPanel::applicationStateChanged);
    menuSubscription_ = container_.listen(
        posMenuProvider,
        [self = QPointer<MenuPanel>(this)](const state::AsyncValue<Json>*, const state::AsyncValue<Json>&) {
            if (self)
                self->redraw();
        },
        false);
    const AppLocalizations l10n = l10nOf(this);
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search Products…")));
    redraw();
}

// Stores the folder as it was when tapped. Later redraws read its subfolders from this stored
// copy, while the products come from the menu loaded at that time.
void MenuPanel::openFolder(Json category)
{
    std::vector<Json> path = path_;
    path.push_back(std::move(category));
    setPath(std::move(path));
}

void MenuPanel::goUp()
{
    if (path_.empty())
        return;
    std::vector<Json> path = path_;
    path.pop_back();
    setPath(std::move(path));
}

void MenuPanel::goHome()
{
    setPath({});
}

// With three folders open, 0 leads to the top, 1 and 2 cut the chain, and 3 does nothing because
// it is where the panel already stands. Out of range lengths are ignored as well.
void MenuPanel::jumpTo(int length)
{
    if (length < 0 || std::size_t(length) >= path_.size())
        return;
    setPath(std::vector<Json>(path_.begin(), path_.begin() + length));
}

// Every change of the open folders passes through here, so that the content drawn never lags
// behind the path.
void MenuPanel::setPath(std::vector<Json> path)
{
    path_ = std::move(path);
    redraw();
}

void MenuPanel::endSidewaysDrag(double velocity)
{
    if (path_.empty() || std::abs(velocity) < kSwipeVelocity)
        return;
    // Back is the way the text reads from: a drag towards the reading end.
    const bool rtl = l10nOf(this).isRtl();
    // At 400 pixels a second rightwards a left-to-right panel goes up and a right-to-left one
    // stays; at -400 it is the other way round.
    if ((!rtl && velocity > 0) || (rtl && velocity < 0))
        goUp();
}

QString MenuPanel::message() const
{
    return message_ ? message_->text() : QString();
}

bool MenuPanel::isMenuLoading() const
{
    return spinner_ != nullptr;
}

std::vector<CategoryButton*> MenuPanel::categoryButtons() const
{
    return categories_;
}

// The grid's list can hold null entries, which are left out here.
std::vector<ProductTile*> MenuPanel::builtTiles() const
{
    std::vector<ProductTile*> tiles;
    if (grid_) {
        for (ProductTile* tile : grid_->builtTiles()) {
            if (tile)
                tiles.push_back(tile);
        }
    }
    return tiles;
}

// Rebuilds the whole menu area; nothing of the old content is reused. Each outcome other than
// folders and tiles returns early, leaving the grid pointer null, which the layout and scroll
// handlers take as nothing to do.
void MenuPanel::redraw()
{
    const AppLocalizations l10n = l10nOf(this);
    const bool searching = !query_.isEmpty();
    breadcrumb_->setVisible(!searching && !path_.empty());
    if (!searching && !path_.empty()) {
        QStringList names;
        for (const Json& entry : path_)
            names << l10n.name(jsonText(jsonMember(entry, "name")));
        breadcrumb_->setPath(names, l10n);
    }

    // The old content may hold the button whose tap led here: it goes on the
    // next turn, with the panel at the latest (its tiles watch the container).
    if (QWidget* old = area_->takeWidget()) {
        old->hide();
        old->setParent(this);
        old->deleteLater();
    }
    content_ = new MenuCanvas;
    content_->setAutoFillBackground(false);
    // These pointed into the content just taken away. They are cleared before anything new is
    // installed, since a resize during the rebuild can call layOutGrid, which relies on a null
    // grid to stop.
    message_ = nullptr;
    spinner_ = nullptr;
    grid_ = nullptr;
    categories_.clear();
    watchGestures(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Set only after the content has its layout, as QScrollArea requires for the widget to be
    // sized properly.
    area_->setWidget(content_);

    const state::AsyncValue<Json>& menu = container_.read(posMenuProvider);
    const Json* loaded = menu.valueOrNull();
    // Tested before the value, so a failed load shows its error text whatever the state still
    // offers as a value.
    if (menu.isError()) {
        showMessage(registerErrorText(menu.error(), QStringLiteral("register menu")));
        return;
    }
    if (!loaded) {
        spinner_ = new ProgressRing(colors::color(colors::primary), 32, 3);
        spinner_->setObjectName(QStringLiteral("pos_menu_loading"));
        column->addStretch(1);
        column->addWidget(spinner_, 0, Qt::AlignCenter);
        column->addStretch(1);
        return;
    }

    const Json& products = listOf(*loaded, "products");
    std::vector<Json> folders;
    std::vector<Json> shown;
    // A search runs over all products regardless of the open folder and shows no folders. It
    // matches any part of the displayed name in lower case, so "tea" finds "Iced Tea".
    if (searching) {
        for (const Json& product : products) {
            if (l10n.name(jsonText(jsonMember(product, "name"))).toLower().contains(query_))
                shown.push_back(product);
        }
        if (shown.empty()) {
            showMessage(l10n.t(QStringLiteral("No products match your search.")));
            return;
        }
    } else {
        const Json& source = path_.empty() ? listOf(*loaded, "categories") : listOf(path_.back(), "items");
        folders.assign(source.begin(), source.end());
        // Stays empty at the top, and also when the open folder has no numeric id; in that second
        // case no product is matched to the folder.
        const std::optional<qint64> open =
            path_.empty() ? std::nullopt : truncatedNumber(jsonMember(path_.back(), "id"));
        for (const Json& product : products) {
            const Json& ids = listOf(product, "category_ids");
            if (path_.empty()) {
                // The top level lists only products without a category; the others are reached
                // through a folder or the search.
                if (ids.empty())
                    shown.push_back(product);
                continue;
            }
            // The check on the folder's id comes first because two empty optionals compare equal:
            // without it, a folder lacking an id would take in products whose category ids are not
            // numbers.
            if (open && std::any_of(ids.begin(), ids.end(),
                                    [&](const Json& id) { return truncatedNumber(id) == open; }))
                shown.push_back(product);
        }
        if (folders.empty() && shown.empty()) {
            showMessage(l10n.t(QStringLiteral("Nothing here yet.\nAssign products to categories in the back-office.")));
            return;
        }
    }

    if (!folders.empty()) {
        auto* wrap = new QWidget;
        wrap->setObjectName(QStringLiteral("pos_menu_folders"));
        auto* flow = new FlowLayout(wrap, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        // Each tap handler captures its own copy of the folder, because this list is gone once
        // redraw returns.
        for (Json& folder : folders) {
            auto* button = new CategoryButton(folder, l10n);
            connect(button, &CategoryButton::tapped, this, [this, folder] { openFolder(folder); });
            watchGestures(button);
            flow->addWidget(button);
            categories_.push_back(button);
        }
        column->addWidget(wrap);
    }
    // One product with a picture switches the flag on for the whole grid, so all tiles are built
    // alike. It has to be worked out before the list is moved into the grid.
    const bool pictures = std::any_of(shown.begin(), shown.end(), hasThumbnail);
    // The grid calls this builder whenever it needs a tile, possibly long after redraw has
    // returned. The language and the register state behind the price are therefore read at that
    // moment and not captured.
    grid_ = new ProductGrid(
        std::move(shown), pictures,
        [this, pictures](const Json& product, QWidget* parent) {
            const AppLocalizations l10n = l10nOf(this);
            const PosState* state = container_.read(posControllerProvider).valueOrNull();
            auto* tile = new ProductTile(container_, product, menuPrice(product, state, l10n.lang()), pictures,
                                         l10n, parent);
            connect(tile, &ProductTile::tapped, this, [this, product] {
                runDetached(addProduct(product), QStringLiteral("register product tap"));
            });
            watchGestures(tile);
            return tile;
        },
        content_);
    column->addWidget(grid_);
    column->addStretch(1);
    layOutGrid();
}

// Needs the content to be in place with its vertical layout, which the cast takes for granted;
// call it only from redraw, after that layout is set. Plain text format keeps markup characters in
// an error text from being interpreted.
void MenuPanel::showMessage(const QString& text)
{
    message_ = new QLabel(text);
    message_->setObjectName(QStringLiteral("pos_menu_message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(message_);
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    column->addStretch(1);
    column->addWidget(message_);
    column->addStretch(1);
}

void MenuPanel::layOutGrid()
{
    if (!grid_)
        return;
    // The panel's text is the platform's; the grid's own may be styled.
    grid_->layOut(area_->viewport()->width(), textScaleOf(this));
    // Applies the new sizes at once. Otherwise the rows would be compared with the visible area at
    // their old positions, and the wrong tiles could be built.
    content_->layout()->activate();
    showVisibleRows();
}

void MenuPanel::showVisibleRows()
{
    if (!grid_)
        return;
    grid_->showRowsSeenIn(*area_);
}

// Has to be called for the canvas and for each button and tile, since a filter sees only events
// sent to the very widget it is installed on.
void MenuPanel::watchGestures(QWidget* widget)
{
    widget->installEventFilter(this);
}

// Follows a left-button drag across press, move and release. It only listens, returning false so
// that widgets and scrolling work as usual, until a release ends a sideways drag.
bool MenuPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_->viewport()) {
        if (event->type() == QEvent::Resize)
            layOutGrid();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        sideways_ = false;
        pressedAt_ = mouse->globalPosition();
        // Starts a fresh list, so samples of an earlier drag cannot enter the velocity.
        samples_ = {{qint64(mouse->timestamp()), mouse->globalPosition().x()}};
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!dragging_)
            return false;
        samples_.push_back({qint64(mouse->timestamp()), mouse->globalPosition().x()});
        const QPointF moved = mouse->globalPosition() - pressedAt_;
        // With a start distance of 10, a move of (12, 5) makes the drag sideways and (12, 20) does
        // not. Once set, the flag holds until the next press, even if the finger then strays up or
        // down.
        if (!sideways_ && std::abs(moved.x()) >= QApplication::startDragDistance()
            && std::abs(moved.x()) > std::abs(moved.y()))
            sideways_ = true;
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!dragging_ || mouse->button() != Qt::LeftButton)
            return false;
        dragging_ = false;
        samples_.push_back({qint64(mouse->timestamp()), mouse->globalPosition().x()});
        if (!sideways_)
            return false;
        const DragSample last = samples_.back();
        // Finds the oldest sample within the window before the release. The search cannot fail, as
        // the release itself qualifies. With x = 100 at 0 ms, 160 at 950 ms and 190 at 1000 ms, it
        // starts at 950 and gives 30 pixels in 50 ms, or 600 a second.
        const auto first = std::find_if(samples_.begin(), samples_.end(), [&](const DragSample& sample) {
            return sample.at >= last.at - kVelocityWindowMs;
        });
        const qint64 elapsed = last.at - first->at;
        // If the finger rested longer than the window, the release is the only sample left and the
        // elapsed time is 0; the velocity is then 0 and the drag leads nowhere.
        const double velocity = elapsed > 0 ? (last.x - first->x) * 1000.0 / double(elapsed) : 0.0;
        samples_.clear();
        // A drag is no tap: the tile under the finger does not get the release.
        endSidewaysDrag(velocity);
        return true;
    }
    default:
        return false;
    }
}

// A new locale changes the texts and so needs a full redraw. A new font changes only the text
// scale, which layOutGrid reads afresh, so the existing content is kept.
void MenuPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        search_->setPlaceholderText(l10nOf(this).t(QStringLiteral("Search Products…")));
        redraw();
    } else if (event->type() == QEvent::FontChange) {
        layOutGrid();
    }
}

void MenuPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutGrid();
}

void MenuPanel::applicationStateChanged(Qt::ApplicationState state)
{
    // Only the step into the active state counts: inactive to active refreshes, active to active
    // does not. The stored state is updated before the early return, so that a hidden panel keeps
    // track as well.
    const bool resumed = state == Qt::ApplicationActive && appState_ != Qt::ApplicationActive;
    appState_ = state;
    if (!resumed || !isVisible())
        return;
    container_.invalidate(appSettingsProvider);
    container_.invalidate(posMenuProvider);
    runDetached(container_.notifier(posControllerProvider)->refreshCart(), QStringLiteral("register resume"));
}

QCoro::Task<> MenuPanel::addProduct(Json product)
{
    return runAddProduct(QPointer<MenuPanel>(this), std::move(product));
}

// Static, with a guarded pointer and the product held by value, so that the coroutine does not
// depend on the panel surviving a wait. Self must be tested again after each co_await before it is
// used.
QCoro::Task<> MenuPanel::runAddProduct(QPointer<MenuPanel> self, Json product)
{
    if (!self)
        co_return;
    state::Container& container = self->container_;
    // Taken while the container is known to exist, to tell after the picker closes whether it
    // still does.
    const state::WeakContainer weak = container.weak();
    // Nothing while the register loads or failed: that tap would start a sale.
    const PosState* state = container.read(posControllerProvider).dataOrNull();
    // An order being edited, or a cart that already has lines, continues a sale and passes the
    // gate. An empty cart without such an order starts one, and so does a register state that
    // gives no data.
    const bool startsSale = !state || (state->editOrderId.is_null() && !state->cartMap().hasLines());
    if (startsSale && !container.read(canStartNewSaleProvider)) {
        if (OverlayHost* host = overlayHostFor(self))
            host->notices()->showNotice(
                {l10nOf(self).t(QStringLiteral("New sales are unavailable until Tillora is updated")),
                 NoticeTone::error});
        co_return;
    }
    Json options = Json::array();
    // Entries that are not objects are dropped; if none remain, the picker is skipped and the
    // product is added directly.
    for (const Json& option : listOf(product, "options")) {
        if (option.is_object())
            options.push_back(option);
    }
    const std::optional<qint64> productId = truncatedNumber(jsonMember(product, "id"));
    if (!productId)
        co_return;
    // Holding the shared pointer keeps the controller alive across both waits, even if the panel
    // is destroyed meanwhile.
    const std::shared_ptr<PosController> controller = container.notifier(posControllerProvider);
    std::optional<Json> chosen;
    if (!options.empty()) {
        OverlayHost* host = overlayHostFor(self);
        if (!host)
            co_return;
        auto* picker = new ModifierPicker(product, options, l10nOf(self));
        QCoro::Task<std::optional<Json>> picking = host->showDialog(picker);
        std::optional<Json> picked = co_await std::move(picking);
        // A picker left without a choice adds nothing.
        if (!self || !weak || !picked)
            co_return;
        chosen = std::move(picked);
    }
    // Adds one piece; the choice stays empty for a product without options.
    QCoro::Task<> adding = controller->addItem(*productId, 1, std::move(chosen));
    try {
        co_await std::move(adding);
    } catch (const ApiException& failure) {
        if (self) {
            if (OverlayHost* host = overlayHostFor(self))
                host->notices()->showNotice({PosController::humanError(failure), NoticeTone::error});
        }
    }
}

}  // namespace tillora
