/*
 * Shows products as a scrolling list of painted cards. The model maps rows to indices in a shared
 * product vector, the delegate lays out and paints a row, and the view joins them to a thumbnail
 * loader. Painting drives the loading: paint() asks for a picture, a miss queues its URL, and
 * settled() repaints the viewport so that the next paint finds the result. Painting, hit testing
 * and tooltips all take their rectangles from parts(), so a change there moves the drawn button
 * and its active area together.
 */
#include "ui/admin/catalog/catalog_list.h"

#include <algorithm>

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include "async/detached_task.h"
#include "data/money_text.h"
#include "data/remote/cloud_image.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/painted_text.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora {

namespace {

// The cost limit of the picture cache. Pictures are inserted at the default cost of 1, so this is
// a number of pictures, and the least recently used ones are dropped first.
constexpr int kPictureCount = 400;
constexpr int kFetchesAtOnce = 6;
// Beyond this, the URL asked for longest ago leaves the queue. It comes back when its row is
// painted again.
constexpr size_t kMostWaiting = 64;
constexpr int kMenuButton = 36;
constexpr qreal kCardRadius = 14;
constexpr qreal kThumbRadius = 10;

QFont textFont(const QFont& inherited, double size, int weight)
{
    return TilloraType::text({.size = size, .weight = weight}).font(inherited);
}

// The picture cut to fill `box` (device pixels), from its centre.
QPixmap coverOf(const QImage& image, QSize box, qreal pixelRatio)
{
    // For a box of 48 by 48 at ratio 2 the target is 96 by 96 pixels. A 400 by 200 image is scaled
    // to 192 by 96, and the cut starts at x = (192 - 96) / 2 = 48, y = 0.
    const QSize pixels = box * pixelRatio;
    const QImage scaled = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle(QPoint((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2), pixels);
    QPixmap picture = QPixmap::fromImage(scaled.copy(middle));
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}

}  // namespace

// The numbers in `kept` are indices into `all` and must be valid for it: product() checks the row
// against the list's length but not the index it finds there.
void CatalogListModel::setProducts(std::shared_ptr<const std::vector<Product>> all, std::vector<int> kept)
{
    beginResetModel();
    // Compares pointers, not contents. Passing the same vector with another `kept` keeps the names
    // already looked up, so changed products must arrive in a new vector.
    if (all != all_) {
        all_ = std::move(all);
        names_.assign(all_ ? all_->size() : 0, std::nullopt);
    }
    kept_ = std::move(kept);
    placeholders_ = 0;
    endResetModel();
}

// Rows made here have no product, so product() gives null and the delegate paints them as grey
// placeholders until setProducts() sets the count back to 0.
void CatalogListModel::setPlaceholders(int count)
{
    beginResetModel();
    all_.reset();
    names_.clear();
    kept_.clear();
    placeholders_ = count;
    endResetModel();
}

void CatalogListModel::setLanguage(const AppLocalizations& l10n)
{
    if (l10n.lang() == l10n_.lang())
        return;
    l10n_ = l10n;
    // The cached names belong to the old language. The size stays the same because there must be
    // one slot for each product.
    names_.assign(names_.size(), std::nullopt);
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

const Product* CatalogListModel::product(int row) const
{
    if (!all_ || row < 0 || size_t(row) >= kept_.size())
        return nullptr;
    // With kept_ = {4, 7}, row 1 gives product 7. The pointer is into the shared vector, so don't
    // hold it across setProducts() or setPlaceholders(), which may release that vector.
    return &(*all_)[size_t(kept_[size_t(row)])];
}

QString CatalogListModel::displayName(int row) const
{
    const Product* shown = product(row);
    if (!shown)
        return {};
    // The slot belongs to the product, not to the row, so a name survives filtering. It is looked
    // up on first request, which spares the rows nobody asks for.
    std::optional<QString>& name = names_[size_t(kept_[size_t(row)])];
    if (!name)
        name = l10n_.name(shown->name);
    return *name;
}

int CatalogListModel::rowCount(const QModelIndex& parent) const
{
    // In a flat list the rows themselves have no children.
    if (parent.isValid())
        return 0;
    return placeholders_ > 0 ? placeholders_ : int(kept_.size());
}

QVariant CatalogListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return displayName(index.row());
    return {};
}

CatalogThumbnails::CatalogThumbnails(QSize box, qreal pixelRatio, QObject* parent)
    : QObject(parent), box_(box), pixelRatio_(pixelRatio), pictures_(kPictureCount)
{
}

// Returns the cached picture, or null after queuing the URL if it is not empty, failed or already
// loading. The pixmap belongs to the cache and a later insert may delete it, so draw it at once
// and don't keep the pointer.
const QPixmap* CatalogThumbnails::picture(const QString& url)
{
    if (url.isEmpty() || failed_.contains(url) || loading_.contains(url))
        return nullptr;
    if (const QPixmap* here = pictures_.object(url))
        return here;
    // A URL that is already waiting moves to the front instead of being queued twice.
    const auto waiting = std::find(waiting_.begin(), waiting_.end(), url);
    if (waiting != waiting_.end())
        waiting_.erase(waiting);
    // The rows drawn last are the ones on screen now: they go first.
    waiting_.push_front(url);
    if (waiting_.size() > kMostWaiting)
        waiting_.pop_back();
    // Not from inside a paint: the next turn starts the fetches.
    if (!startAsked_) {
        // One queued call serves all the misses of a paint; the flag stops the others from posting
        // their own.
        startAsked_ = true;
        QMetaObject::invokeMethod(this, &CatalogThumbnails::startWaiting, Qt::QueuedConnection);
    }
    return nullptr;
}

// A picture dropped from the cache reads as none again, and the next picture() call queues it
// anew.
CatalogThumbnails::State CatalogThumbnails::state(const QString& url) const
{
    if (pictures_.contains(url))
        return State::loaded;
    if (failed_.contains(url))
        return State::failed;
    if (loading_.contains(url))
        return State::loading;
    if (std::find(waiting_.begin(), waiting_.end(), url) != waiting_.end())
        return State::waiting;
    return State::none;
}

// Fills the free places: with 4 loading and 5 waiting, 2 start and 3 stay. It runs from the queued
// call and again after each finished load, so the queue empties without further paints.
void CatalogThumbnails::startWaiting()
{
    startAsked_ = false;
    while (loading_.size() < kFetchesAtOnce && !waiting_.empty()) {
        QString url = waiting_.front();
        waiting_.pop_front();
        // Marked before load() is called, because load() removes the mark when it finishes.
        loading_.insert(url);
        runDetached(load(this, std::move(url)), QStringLiteral("catalog:thumbnail"));
    }
}

// Both arguments are held by the coroutine itself, since they are used after the wait: the
// caller's string is gone by then, and the guarded pointer tells whether the object still exists.
QCoro::Task<> CatalogThumbnails::load(QPointer<CatalogThumbnails> self, QString url)
{
    QCoro::Task<QImage> loading = loadCloudImage(url, self.data());
    const QImage image = co_await std::move(loading);
    // The object may have been deleted during the wait, and then none of its members may be
    // touched.
    if (!self)
        co_return;
    // Removed before settled() is emitted, so that a listener calling picture() or state() meets
    // the result and not a load in progress.
    self->loading_.remove(url);
    if (image.isNull())
        self->failed_.insert(url);
    else
        self->pictures_.insert(url, new QPixmap(coverOf(image, self->box_, self->pixelRatio_)));
    emit self->settled(url);
    self->startWaiting();
}

ProductRowDelegate::Badge ProductRowDelegate::syncBadge(SyncStatus status)
{
    switch (status) {
    case SyncStatus::synced:
        return Badge::synced;
    case SyncStatus::pendingPush:
        return Badge::pending;
    case SyncStatus::conflict:
        break;
    }
    // A conflict arrives here, and so would a value outside the enum: an unknown status never
    // passes for synced.
    return Badge::conflict;
}

// Draws a chip on first use and keeps the pixmap under language and kind. Font and pixel ratio are
// not in the key, so a pixmap keeps those it was first drawn with.
const QPixmap& ProductRowDelegate::badge(Badge which, const QWidget* view) const
{
    const AppLocalizations l10n = l10nOf(view);
    const auto key = std::make_pair(l10n.lang(), which);
    const auto found = badges_.find(key);
    if (found != badges_.end())
        return found->second;
    // The chips themselves, drawn once: the same look as everywhere else.
    QWidget language;
    // This temporary parent gives the chip the view's locale and font and the language's
    // direction, and deletes it when the function returns.
    language.setLocale(view->locale());
    language.setLayoutDirection(l10n.direction());
    language.setFont(view->font());
    TiloStatusChip* chip = nullptr;
    switch (which) {
    case Badge::active:
        chip = new TiloStatusChip(l10n.t(QStringLiteral("active")), TiloTone::success,
                                  glyphIcon(glyphs::checkCircle, toneColors(TiloTone::success).foreground), &language);
        break;
    case Badge::inactive:
        chip = new TiloStatusChip(l10n.t(QStringLiteral("Inactive")), TiloTone::neutral,
                                  glyphIcon(glyphs::pauseCircle, toneColors(TiloTone::neutral).foreground), &language);
        break;
    case Badge::synced:
        chip = new SyncBadge(SyncStatus::synced, &language);
        break;
    case Badge::pending:
        chip = new SyncBadge(SyncStatus::pendingPush, &language);
        break;
    case Badge::conflict:
        chip = new SyncBadge(SyncStatus::conflict, &language);
        break;
    }
    // No layout has sized the chip, so it gets its preferred size before it is grabbed.
    chip->resize(chip->sizeHint());
    return badges_.emplace(key, chip->grab()).first->second;
}

QString ProductRowDelegate::priceText(const Product& product) const
{
    return money(product.price, QString(), precision_);
}

// Works from both ends inwards: the thumbnail on the left, then from the right the menu, sync
// badge, active badge and price, with the name taking what remains. Parts that a row lacks stay
// null: the sku when it is absent or empty, and everything but card, thumbnail and name on a
// placeholder.
ProductRowDelegate::Parts ProductRowDelegate::parts(const QRect& cell, const QWidget* view,
                                                    const Product* product) const
{
    Parts ltr;
    // Half the gap goes above the card and the rest below: with a gap of 8, 4 pixels each, so two
    // neighbouring cards stand 8 apart.
    ltr.card = QRect(cell.left(), cell.top() + kGap / 2, cell.width(), kRowHeight);
    const QRect inner = ltr.card.adjusted(11, (kRowHeight - kThumb) / 2, -8, -(kRowHeight - kThumb) / 2);
    ltr.thumb = QRect(inner.left(), inner.top(), kThumb, kThumb);
    if (!product) {
        // QRect::right() is the last pixel inside the rectangle, so adding 15 leaves 14 pixels
        // free.
        ltr.name = QRect(ltr.thumb.right() + 15, inner.center().y() - 8, std::max(0, inner.width() * 2 / 5), 16);
    } else {
        const int middle = inner.center().y();
        ltr.menu = QRect(inner.right() - kMenuButton + 1, middle - kMenuButton / 2, kMenuButton, kMenuButton);
        // A grabbed pixmap counts device pixels: 120 wide at ratio 2 takes 60 in the layout.
        const auto sizeOf = [this, view](Badge which) {
            const QPixmap& pixmap = badge(which, view);
            return (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
        };
        // The badges stand in columns as wide as their widest kind, so the
        // prices and badges of every row line up.
        const int syncColumn = std::max({sizeOf(Badge::synced).width(), sizeOf(Badge::pending).width(),
                                         sizeOf(Badge::conflict).width()});
        const int activeColumn = std::max(sizeOf(Badge::active).width(), sizeOf(Badge::inactive).width());
        const int syncLeft = ltr.menu.left() - 8 - syncColumn;
        const int activeLeft = syncLeft - 8 - activeColumn;
        const QSize sync = sizeOf(syncBadge(product->syncStatus));
        ltr.sync = QRect(QPoint(syncLeft, middle - sync.height() / 2), sync);
        const QSize active = sizeOf(product->isActive ? Badge::active : Badge::inactive);
        ltr.active = QRect(QPoint(activeLeft, middle - active.height() / 2), active);
        const QFont priceFont = textFont(view->font(), 15, 600);
        // A price measuring 90 gets 94 pixels and one measuring 40 gets the minimum of 64. The box
        // grows to the left, so a long price takes its room from the name.
        const int priceWidth = std::max(64, QFontMetrics(priceFont).horizontalAdvance(priceText(*product)) + 4);
        ltr.price = QRect(activeLeft - 16 - priceWidth, middle - 12, priceWidth, 24);
        const int textLeft = ltr.thumb.right() + 15;
        // In a very narrow cell the difference turns negative; zero keeps the rectangle valid.
        const int textWidth = std::max(0, ltr.price.left() - 16 - textLeft);
        if (product->sku && !product->sku->isEmpty()) {
            // Around the middle, the name covers pixels -21 to 0 and the sku 2 to 19. Without a
            // sku the name is centred, from -11 to 10.
            ltr.name = QRect(textLeft, middle - 21, textWidth, 22);
            ltr.sku = QRect(textLeft, middle + 2, textWidth, 18);
        } else {
            ltr.name = QRect(textLeft, middle - 11, textWidth, 22);
        }
    }
    if (view->layoutDirection() == Qt::LeftToRight)
        return ltr;
    // Mirrored inside the cell for a right-to-left layout.
    const auto mirror = [&cell](const QRect& r) { return r.isNull() ? r : QStyle::visualRect(Qt::RightToLeft, cell, r); };
    // In a cell from 0 to 399, a thumbnail at 11 to 58 moves to 341 to 388. The values must follow
    // the member order of Parts.
    return {mirror(ltr.card),  mirror(ltr.thumb),  mirror(ltr.name), mirror(ltr.sku),
            mirror(ltr.price), mirror(ltr.active), mirror(ltr.sync), mirror(ltr.menu)};
}

// The list makes each row as wide as its viewport.
QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The height is the same for each row, as the view's setUniformItemSizes(true) requires.
    return QSize(1, kRowHeight + kGap);
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CatalogListModel*>(index.model());
    // Null for a placeholder row and also for an index from another kind of model; both are
    // painted as placeholders.
    const Product* product = model ? model->product(index.row()) : nullptr;
    const QWidget* view = option.widget;
    const Parts at = parts(option.rect, view, product);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath outline;
    // The half-pixel inset puts a 1-pixel border on pixel centres; otherwise antialiasing would
    // smear it over two pixels.
    outline.addRoundedRect(QRectF(at.card).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    if (!product) {
        // A placeholder: a grey row, a square where the thumbnail goes and a bar for the name.
        painter->fillPath(outline, QColor::fromRgba(colors::surfaceContainer));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(colors::outlineVariant));
        painter->drawRoundedRect(at.thumb, kThumbRadius, kThumbRadius);
        painter->drawRoundedRect(at.name, 6, 6);
        painter->restore();
        return;
    }

    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->fillPath(outline, QColor::fromRgba(hovered ? colors::page : colors::white));
    painter->setPen(QPen(QColor::fromRgba(focused ? colors::primary : colors::outlineVariant), focused ? 2 : 1));
    painter->drawPath(outline);

    // The thumbnail, or the placeholder when there is none to show.
    QPainterPath thumbShape;
    thumbShape.addRoundedRect(QRectF(at.thumb), kThumbRadius, kThumbRadius);
    const QString url = product->thumbnailUrl.value_or(QString());
    // Asking is also what queues the fetch, so pictures load only for rows that get painted.
    const QPixmap* picture = thumbnails_ && !url.isEmpty() ? thumbnails_->picture(url) : nullptr;
    if (picture) {
        // The inner save and restore end the clip here; without them the texts and badges below
        // would be cut away.
        painter->save();
        painter->setClipPath(thumbShape);
        painter->drawPixmap(at.thumb, *picture);
        painter->restore();
    } else {
        painter->fillPath(thumbShape, QColor::fromRgba(colors::primaryContainer));
        paintGlyph(painter, at.thumb, glyphs::inventory2, 24, colors::primary);
    }

    const QFont base = option.font;
    const Qt::LayoutDirection direction = option.direction;
    paintLine(painter, at.name, model->displayName(index.row()), textFont(base, 15, 600), colors::ink, direction,
              direction);
    // parts() sets this rectangle only when there is a sku, which makes the dereference valid.
    if (!at.sku.isNull())
        paintLine(painter, at.sku, *product->sku, textFont(base, 13, 400), colors::muted, direction, Qt::LeftToRight);
    paintLine(painter, at.price, priceText(*product), textFont(base, 15, 600), colors::primary,
              direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft, Qt::LeftToRight);

    painter->drawPixmap(at.active.topLeft(), badge(product->isActive ? Badge::active : Badge::inactive, view));
    painter->drawPixmap(at.sync.topLeft(), badge(syncBadge(product->syncStatus), view));
    paintGlyph(painter, at.menu, glyphs::moreVert, 22, colors::muted);
    painter->restore();
}

std::optional<TapMenuDelegate::HitAreas> ProductRowDelegate::hitAreas(const QStyleOptionViewItem& option,
                                                                      const QModelIndex& index) const
{
    const auto* rows = qobject_cast<const CatalogListModel*>(index.model());
    const Product* product = rows ? rows->product(index.row()) : nullptr;
    // A placeholder offers neither a card nor a menu area to hit.
    if (!product)
        return std::nullopt;
    const Parts at = parts(option.rect, option.widget, product);
    return HitAreas{.card = at.card, .menu = at.menu};
}

bool ProductRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const auto* rows = qobject_cast<const CatalogListModel*>(index.model());
    const Product* product = rows ? rows->product(index.row()) : nullptr;
    if (!product || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Only the menu button has a tip. Elsewhere on the row the tip is hidden, so one opened over
    // the button does not linger.
    if (parts(option.rect, view, product).menu.contains(event->pos()))
        QToolTip::showText(event->globalPos(), l10nOf(view).t(QStringLiteral("More")), view);
    else
        QToolTip::hideText();
    return true;
}

CatalogListView::CatalogListView(QWidget* parent)
    : QListView(parent),
      model_(new CatalogListModel(this)),
      delegate_(new ProductRowDelegate(this)),
      thumbnails_(new CatalogThumbnails(QSize(ProductRowDelegate::kThumb, ProductRowDelegate::kThumb),
                                        devicePixelRatioF(), this))
{
    // The thumbnail loader above was given the view's pixel ratio at construction, and it cuts its
    // pictures for that ratio.
    setObjectName(QStringLiteral("catalog_list"));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setMouseTracking(true);
    setSpacing(0);
    setStyleSheet(QStringLiteral("QListView#catalog_list { background: %1; border: none; }")
                      .arg(colors::color(colors::page).name()));
    setViewportMargins(16, 8, 16, 8);
    // Hover events on the viewport let Qt set State_MouseOver, which paint() reads for the card's
    // background.
    viewport()->setAttribute(Qt::WA_Hover);
    delegate_->setThumbnails(thumbnails_);
    setItemDelegate(delegate_);
    setModel(model_);
    // The empty overload drops the URL and repaints the whole viewport. Several pictures settling
    // before the next paint share one repaint, and a failed one triggers it too.
    connect(thumbnails_, &CatalogThumbnails::settled, viewport(), qOverload<>(&QWidget::update));
}

// The rectangles are in viewport coordinates and shift as the list scrolls, so ask again after
// scrolling.
ProductRowDelegate::Parts CatalogListView::partsOf(int row) const
{
    return delegate_->parts(visualRect(model_->index(row, 0)), this, model_->product(row));
}

void CatalogListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // These keys act as a tap on the current row and go no further; the others, such as the
        // arrows that move the current row, are left to QListView.
        emit delegate_->tapped(current.row());
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace tillora
