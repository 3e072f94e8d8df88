#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/catalog/product_form.h"
#include "data/remote/api_client.h"
#include "json/json.h"
#include "state/state.h"
#include "ui/admin/product/product_layout.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/widgets/unsaved_changes_dialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace tillora {

class CloudImageView;
class FieldBlock;
class ProductOptionsSection;
class ProductRecipeSection;
class ProgressRing;
class ResponsivePair;
class TiloPill;

// The dialog in which a manager creates a product of the cloud's catalog or
// edits one: names, description, SKU, active, categories, taxes, one photo,
// the price and a scheduled special price, options, recipe and the dates it
// is marked new. It reads its choice lists (the form meta) from the cloud on
// opening, uploads a chosen photo at once, and saving writes the product and
// then waits for a sync pass, so the till's product table follows. It ends
// with true after a save; every other way of closing (Cancel, the close
// button, Escape, a click beside it) asks first when something changed.
class ProductFormDialog : public Overlay<bool> {
    Q_OBJECT
public:
    // With `productId` it edits `product` (the cloud's object); without, it creates.
    ProductFormDialog(state::Container& container, std::optional<ApiId> productId = std::nullopt,
        std::optional<Json> product = std::nullopt, QWidget* parent = nullptr);
    ~ProductFormDialog() override;

    bool isEdit() const { return productId_.has_value(); }
    const ProductForm& form() const { return form_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool isUploading() const { return uploading_; }
    bool isClosing() const { return leave_.isOpen(); }
    bool isWide() const { return wide_; }
    const std::optional<Json>& formMeta() const { return meta_; }
    const QString& errorText() const { return error_; }
    QString nameError() const;
    QString priceError() const;
    // Whether closing now would ask: the form differs from the one opened.
    bool isDirty() const;

    QCoro::Task<> save();
    QCoro::Task<> pickImage();
    void requestClose();
    void requestDismiss() override { requestClose(); }

    QSize sizeHint() const override { return {940, 720}; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QCoro::Task<> runLoad(QPointer<ProductFormDialog> self);
    static QCoro::Task<> runSave(QPointer<ProductFormDialog> self);
    static QCoro::Task<> runPick(QPointer<ProductFormDialog> self);
    static QCoro::Task<> actOnLeave(QPointer<ProductFormDialog> self, UnsavedDecision decision);

    QWidget* buildHeader();
    QWidget* buildFooter();
    void buildBody();
    QWidget* buildGeneral();
    QWidget* buildMedia();
    QWidget* buildPricing();
    QWidget* buildAdditional();
    QWidget* chipRow(const char* key, const char* caption, std::vector<qint64>& set);
    QWidget* section(char16_t glyph, const char* title, const char* subtitle, QWidget* content);
    ResponsivePair* pair(QWidget* first, QWidget* second);

    void setError(const QString& error);
    void setNameError(const QString& error);
    void setPriceError(const QString& error);
    void setSaving(bool saving);
    void setUploading(bool uploading);
    void showPhoto();
    void setWide(bool wide);
    void reveal(QWidget* field);
    void retranslate();
    Json metaList(const char* key) const;

    state::WeakContainer container_;
    std::optional<ApiId> productId_;
    ProductForm form_;
    QString pristine_;
    std::optional<Json> meta_;
    bool loading_ = true;
    bool saving_ = false;
    bool uploading_ = false;
    bool wide_ = true;
    QString error_;
    QString nameErrorKey_;
    QString priceErrorKey_;
    LeaveQuestion leave_;
    ProductTexts texts_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* close_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVariantAnimation* scrolling_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* saveLabel_ = nullptr;
    ProgressRing* saveRing_ = nullptr;
    QLabel* saveIcon_ = nullptr;

    QLineEdit* nameEn_ = nullptr;
    FieldBlock* nameBlock_ = nullptr;
    QLineEdit* price_ = nullptr;
    FieldBlock* priceBlock_ = nullptr;
    CloudImageView* photo_ = nullptr;
    ProgressRing* photoRing_ = nullptr;
    QPushButton* pickPhoto_ = nullptr;
    QPushButton* removePhoto_ = nullptr;
    ProductOptionsSection* options_ = nullptr;
    ProductRecipeSection* recipe_ = nullptr;
    std::vector<QPointer<ResponsivePair>> pairs_;
    // The photo the dialog opened with: "Remove photo" goes back to it.
    std::optional<qint64> openedMediaId_;
    QString openedPhotoUrl_;
    bool uploadedHere_ = false;
};

// Shows the dialog on the overlay host that holds `context` and waits until
// it closes: true after a save, false otherwise (also with no host).
QCoro::Task<bool> openProductForm(state::Container& container, QWidget* context,
    std::optional<ApiId> productId = std::nullopt, std::optional<Json> product = std::nullopt);

}  // namespace tillora
