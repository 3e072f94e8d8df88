#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractListModel>
#include <QCache>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <qcoro/qcorotask.h>

#include "data/l10n/app_localizations.h"
#include "data/local/products_table.h"
#include "ui/admin/tap_menu_delegate.h"

namespace tillora {

// The catalog's rows: the products the filters leave, in the table's order,
// or grey placeholder rows while the list loads. The rows point into the
// list as the table delivered it; nothing is copied per keystroke.
class CatalogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // `kept`: places in `all` of the rows to show.
    void setProducts(std::shared_ptr<const std::vector<Product>> all, std::vector<int> kept);
    void setPlaceholders(int count);
    // The language of the shown names.
    void setLanguage(const AppLocalizations& l10n);

    bool isPlaceholder() const { return placeholders_ > 0; }
    const Product* product(int row) const;
    // The row's name as shown (AppLocalizations::name of the stored one),
    // worked out once per list and language.
    QString displayName(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const std::vector<Product>> all_;
    std::vector<int> kept_;
    mutable std::vector<std::optional<QString>> names_;  // by place in all_
    AppLocalizations l10n_ = AppLocalizations::english();
    int placeholders_ = 0;
};

// The catalog's thumbnails while the screen lives: each address fetched
// through the cloud image loader (http and https only) when a row first
// needs it, scaled and cropped to the thumbnail's box. The last 400 pictures
// stay in memory between redraws (one that dropped out is fetched again when
// its row is drawn again); an address that gave nothing is not asked again.
// At most six fetches run at once, the most recently asked first.
class CatalogThumbnails : public QObject {
    Q_OBJECT
public:
    enum class State { none, waiting, loading, loaded, failed };

    CatalogThumbnails(QSize box, qreal pixelRatio, QObject* parent = nullptr);

    // The picture for `url` when it is here; asks for it otherwise.
    const QPixmap* picture(const QString& url);
    State state(const QString& url) const;

signals:
    // A picture arrived, or the address gave nothing.
    void settled(const QString& url);

private:
    static QCoro::Task<> load(QPointer<CatalogThumbnails> self, QString url);
    void startWaiting();

    QSize box_;
    qreal pixelRatio_;
    QCache<QString, QPixmap> pictures_;
    QSet<QString> failed_;
    QSet<QString> loading_;
    std::deque<QString> waiting_;
    bool startAsked_ = false;
};

// Paints one product row: the thumbnail, the name and SKU, the price, the
// active badge, the sync badge and the "More" button; tells a tap on the
// row and a tap on the button apart.
class ProductRowDelegate : public TapMenuDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    static constexpr int kGap = 8;
    static constexpr int kThumb = 50;

    using TapMenuDelegate::TapMenuDelegate;

    void setPrecision(int precision) { precision_ = precision; }
    int precision() const { return precision_; }
    void setThumbnails(CatalogThumbnails* thumbnails) { thumbnails_ = thumbnails; }
    // The badges are drawn again in the new language.
    void forgetBadges() { badges_.clear(); }
    // The price as the row draws it: the current precision, no currency.
    QString priceText(const Product& product) const;

    // The parts of a row in the cell `cell`, for painting and for clicks.
    struct Parts {
        QRect card, thumb, name, sku, price, active, sync, menu;
    };
    Parts parts(const QRect& cell, const QWidget* view, const Product* product) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    std::optional<HitAreas> hitAreas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The active and sync badges, the status chips drawn once per language.
    enum class Badge { active, inactive, synced, pending, conflict };
    const QPixmap& badge(Badge which, const QWidget* view) const;
    static Badge syncBadge(SyncStatus status);

    int precision_ = 2;
    CatalogThumbnails* thumbnails_ = nullptr;
    mutable std::map<std::pair<QString, Badge>, QPixmap> badges_;
};

// The list itself, one row under the other, 8 apart.
class CatalogListView : public QListView {
    Q_OBJECT
public:
    explicit CatalogListView(QWidget* parent = nullptr);

    CatalogListModel* rows() const { return model_; }
    ProductRowDelegate* rowDelegate() const { return delegate_; }
    CatalogThumbnails* thumbnails() const { return thumbnails_; }
    // Where a row's parts are in the viewport (for clicks).
    ProductRowDelegate::Parts partsOf(int row) const;

protected:
    // Enter or Space taps the current row.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CatalogListModel* model_;
    ProductRowDelegate* delegate_;
    CatalogThumbnails* thumbnails_;
};

}  // namespace tillora
