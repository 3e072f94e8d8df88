/*
 * Edits one product in a dialog, from the prefill to the write to the cloud. form_ holds the
 * state: inputs write into it as the user types, and saving builds its payload from it. The
 * constructor shows header, footer and a ring, and runLoad() fetches the choices before
 * buildBody() makes the inputs, so body widgets are null until then. Loading, saving and uploading
 * are static coroutines that hold the dialog by QPointer and check it after a wait before using
 * it. Builders bind their texts in texts_, which retranslate() applies; name and price errors are
 * kept as keys, so they follow the language.
 */
#include "ui/admin/product/product_form_dialog.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "async/detached_task.h"
#include "data/catalog/product_api.h"
#include "data/remote/failure_text.h"
#include "data/file_dialogs_provider.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/sync_controller.h"
#include "ui/admin/date_field.h"
#include "ui/admin/product/product_options_section.h"
#include "ui/admin/product/product_recipe_section.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/notice_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cloud_image_view.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_pill.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {

namespace {

// The body is wide from this available width on.
constexpr int kWideFrom = 640;

// The days the product's date pickers offer.
DateRange productDates()
{
    return {QDate(2020, 1, 1), QDate(2100, 1, 1)};
}

// At most three lines of the banner's text, the last cut with an ellipsis.
class BannerText : public QLabel {
public:
    BannerText()
    {
        setObjectName(QStringLiteral("product_error_text"));
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setStyleSheet(QStringLiteral("color:#B42A2A;"));
    }
    void setFull(const QString& text)
    {
        full_ = text;
        setToolTip(text);
        fit();
    }
    const QString& full() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Lays the text out at the label's own width to learn where its lines break, keeps up to three
    // of them and sets the result as the label's text.
    void fit()
    {
        const int width = std::max(40, contentsRect().width());
        QTextLayout layout(full_, font());
        layout.beginLayout();
        QStringList lines;
        int consumed = 0;
        for (int i = 0; i < 3; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // The index just past the last line laid out. If three lines end at 120 of 200
            // characters, the other 80 still have to be cut.
            consumed = line.textStart() + line.textLength();
            lines << full_.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // The rest is joined to the last line before eliding: that line alone fits the width, so
        // it would get no ellipsis and the cut would not show.
        if (consumed < full_.size() && !lines.isEmpty())
            lines.last() = fontMetrics().elidedText(lines.last() + full_.mid(consumed), Qt::ElideRight, width);
        const QString shown = lines.join(QString());
        // setText() can change the label's size and so lead back here through resizeEvent();
        // setting only a new text ends that round.
        if (shown != text())
            setText(shown);
    }

    QString full_;
};

QFrame* divider()
{
    auto* line = new QFrame;
    line->setProperty("tilloraRole", QStringLiteral("divider"));
    return line;
}

}  // namespace

ProductFormDialog::ProductFormDialog(state::Container& container, std::optional<ApiId> productId,
    std::optional<Json> product, QWidget* parent)
    : Overlay<bool>(parent), container_(container.weak()), productId_(std::move(productId))
{
    setObjectName(QStringLiteral("product_form_dialog"));
    setMaximumSize(940, 720);
    // 1. The prefill; 2. the fingerprint of the form as opened.
    if (product)
        form_ = ProductForm::prefill(*product);
    openedMediaId_ = form_.photoMediaId;
    openedPhotoUrl_ = form_.photoUrl;
    // isDirty() compares against this, so it is taken after the prefill and before an input can
    // write to form_. Taken earlier, an untouched product would count as changed.
    pristine_ = form_.fingerprint();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider());
    stack_ = new QStackedWidget;
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("product_loading"));
    auto* centre = new QVBoxLayout(loading);
    centre->addStretch(1);
    centre->addWidget(new ProgressRing(colors::color(colors::primary), 32, 3), 0, Qt::AlignCenter);
    centre->addStretch(1);
    // The first page added is the current one, so the ring shows until buildBody() adds the scroll
    // area and switches to it.
    stack_->addWidget(loading);
    layout->addWidget(stack_, 1);
    banner_ = new QFrame;
    banner_->setObjectName(QStringLiteral("product_error_banner"));
    // Selected by name, so the fill and the round corners don't pass down to the icon and the text
    // inside.
    banner_->setStyleSheet(QStringLiteral("#product_error_banner{background:#FDE8E8;border-radius:12px;}"));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(glyphLabel(glyphs::errorOutline, 20, colors::color(colors::error)), 0, Qt::AlignTop);
    bannerText_ = new BannerText;
    bannerRow->addWidget(bannerText_, 1);
    banner_->hide();
    auto* bannerMargin = new QVBoxLayout;
    bannerMargin->setContentsMargins(20, 8, 20, 8);
    bannerMargin->addWidget(banner_);
    layout->addLayout(bannerMargin);
    layout->addWidget(divider());
    layout->addWidget(buildFooter());
    retranslate();

    // 3. The load; the dialog shows at once with the indicator.
    runDetached(runLoad(this), QStringLiteral("product-form:load"));
}

ProductFormDialog::~ProductFormDialog() = default;

QWidget* ProductFormDialog::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 18, 14, 14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("product_form_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    subtitle_ = new QLabel;
    subtitle_->setObjectName(QStringLiteral("product_form_subtitle"));
    subtitle_->setStyleSheet(QStringLiteral("color:#5B5D75;"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("product_close"));
    close_->setIcon(glyphIcon(glyphs::close, colors::color(colors::ink)));
    close_->setIconSize(QSize(22, 22));
    close_->setFixedSize(44, 44);
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QToolButton::clicked, this, &ProductFormDialog::requestClose);
    row->addWidget(close_, 0, Qt::AlignTop);
    return header;
}

QWidget* ProductFormDialog::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 16);
    row->setSpacing(12);
    row->addStretch(1);
    cancel_ = new QPushButton;
    cancel_->setObjectName(QStringLiteral("product_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setMinimumWidth(96);
    connect(cancel_, &QPushButton::clicked, this, &ProductFormDialog::requestClose);
    row->addWidget(cancel_);
    // Its own content, so a spinner can stand for the check mark.
    save_ = new QPushButton;
    save_->setObjectName(QStringLiteral("product_save"));
    // The button has no text of its own, so its size hint knows nothing of the label inside; the
    // minimum width keeps room for it.
    save_->setMinimumWidth(140);
    auto* inside = new QHBoxLayout(save_);
    inside->setContentsMargins(18, 0, 18, 0);
    inside->setSpacing(8);
    inside->addStretch(1);
    saveIcon_ = new QLabel;
    saveIcon_->setFixedSize(20, 20);
    saveIcon_->setPixmap(glyphIcon(glyphs::check, Qt::white).pixmap(20, 20));
    saveRing_ = new ProgressRing(Qt::white, 18, 2.2);
    saveRing_->hide();
    saveLabel_ = new QLabel;
    saveLabel_->setObjectName(QStringLiteral("product_save_label"));
    TilloraType::brand(15, {.color = Qt::white, .weight = 600}).applyTo(saveLabel_);
    // The parts lie over the button, so they let the mouse through and a press on the label counts
    // as one on the button.
    for (QWidget* w : std::initializer_list<QWidget*>{saveIcon_, saveRing_, saveLabel_}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(w);
    }
    inside->addStretch(1);
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save(), QStringLiteral("product-form:save")); });
    row->addWidget(save_);
    return footer;
}

// Gives an empty array when there is no meta_ or the value under the key is no array, so the
// builders can loop over the result without a check of their own.
Json ProductFormDialog::metaList(const char* key) const
{
    if (!meta_)
        return Json::array();
    const Json& list = jsonMember(*meta_, key);
    return list.is_array() ? list : Json::array();
}

ResponsivePair* ProductFormDialog::pair(QWidget* first, QWidget* second)
{
    auto* row = new ResponsivePair({first, second}, wide_);
    pairs_.push_back(row);
    return row;
}

// The title serves twice: lowercased in the object name, as in "section_title_options", and
// unchanged as the translation key. The binding holds plain pointers to both labels, so a section
// must live for as long as texts_ is applied.
QWidget* ProductFormDialog::section(char16_t glyph, const char* title, const char* subtitle, QWidget* content)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 18, 0, 18);
    column->setSpacing(14);
    QLabel* titleLabel = nullptr;
    QLabel* subtitleLabel = nullptr;
    column->addWidget(productSectionHeader(glyph, &titleLabel, &subtitleLabel));
    titleLabel->setObjectName(QStringLiteral("section_title_%1").arg(QString::fromLatin1(title).toLower()));
    const QString titleKey = QString::fromUtf8(title);
    const QString subtitleKey = QString::fromUtf8(subtitle);
    texts_.bind([titleLabel, subtitleLabel, titleKey, subtitleKey](const AppLocalizations& l10n) {
        titleLabel->setText(l10n.t(titleKey));
        subtitleLabel->setText(l10n.t(subtitleKey));
    });
    column->addWidget(content);
    return box;
}

// Runs once, after the load, since the chips, price types, options and recipe are made from meta_.
// After a failed load it still builds the form, only with empty lists.
void ProductFormDialog::buildBody()
{
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("product_body"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 0, 24, 8);
    column->setSpacing(0);
    // A first reading for the rows made below, taken before the scroll area is in the stack and
    // has its real size; setWide() at the end corrects it.
    wide_ = scroll_->viewport()->width() >= kWideFrom;
    column->addWidget(section(glyphs::inventory2, "general", "Name, SKU, categories and availability", buildGeneral()));
    column->addWidget(divider());
    column->addWidget(section(glyphs::image, "media", "One photo, shown on the till", buildMedia()));
    column->addWidget(divider());
    column->addWidget(
        section(glyphs::localOffer, "pricing", "Base price and an optional scheduled special price", buildPricing()));
    column->addWidget(divider());
    options_ = new ProductOptionsSection(form_.options, metaList("option_types"), [] {}, wide_);
    column->addWidget(section(glyphs::tune, "Options", "Modifiers the cashier picks when ordering", options_));
    column->addWidget(divider());
    recipe_ = new ProductRecipeSection(form_.recipe, metaList("ingredients"), [] {}, wide_);
    column->addWidget(section(glyphs::science, "Recipe", "Ingredients used each time this is sold", recipe_));
    column->addWidget(divider());
    column->addWidget(
        section(glyphs::newReleases, "additional", "Mark the product as new between these dates", buildAdditional()));
    column->addStretch(1);
    scroll_->setWidget(body);
    scroll_->viewport()->installEventFilter(this);
    stack_->addWidget(scroll_);
    stack_->setCurrentWidget(scroll_);
    // Needs all sections built, as it fills in the texts they have bound and those of options_ and
    // recipe_.
    retranslate();
    setWide(scroll_->viewport()->width() >= kWideFrom);
    // Comes after the page switch, because a field on a hidden page wouldn't receive the focus at
    // once.
    nameEn_->setFocus();
}

QWidget* ProductFormDialog::buildGeneral()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Makes a line bound to one member of form_. The slot keeps a reference to that member, so
    // value has to be part of the dialog and not a local. textEdited comes only from the user's
    // typing, not from setText().
    auto line = [this](const QString& name, QString& value, bool rightToLeft) {
        QLineEdit* input = productLine(name, rightToLeft);
        input->setText(value);
        connect(input, &QLineEdit::textEdited, this, [&value](const QString& text) { value = text; });
        connect(input, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        return input;
    };
    nameEn_ = line(QStringLiteral("product_name_en"), form_.nameEn, false);
    // A second slot on the same signal: the error goes at the first key typed, without waiting for
    // the next save.
    connect(nameEn_, &QLineEdit::textEdited, this, [this] {
        if (!nameErrorKey_.isEmpty())
            setNameError(QString());
    });
    nameBlock_ = new FieldBlock(nameEn_);
    nameBlock_->messageLabel()->setObjectName(QStringLiteral("product_name_error"));
    auto* nameAr = new FieldBlock(line(QStringLiteral("product_name_ar"), form_.nameAr, true));
    column->addWidget(pair(nameBlock_, nameAr));

    auto* sku = new FieldBlock(line(QStringLiteral("product_sku"), form_.sku, false));
    // The active row: a tap anywhere on it toggles the switch.
    auto* activeRow = new QFrame;
    activeRow->setObjectName(QStringLiteral("product_active_row"));
    activeRow->setProperty("tilloraRole", QStringLiteral("rowCard"));
    activeRow->setCursor(Qt::PointingHandCursor);
    auto* activeLayout = new QHBoxLayout(activeRow);
    activeLayout->setContentsMargins(14, 8, 12, 8);
    auto* activeLabel = new QLabel;
    activeLayout->addWidget(activeLabel, 1);
    auto* active = new ToggleSwitch;
    active->setObjectName(QStringLiteral("product_active"));
    // Set before the signal is connected, so the prefill doesn't come back as a change.
    active->setChecked(form_.active);
    activeLayout->addWidget(active);
    connect(active, &ToggleSwitch::toggled, this, [this](bool on) { form_.active = on; });
    activeRow->installEventFilter(this);
    activeRow->setProperty("toggles", QVariant::fromValue<QObject*>(active));
    auto* activeBlock = new FieldBlock(activeRow);
    texts_.bind([sku, activeLabel, activeBlock](const AppLocalizations& l10n) {
        sku->caption()->setText(l10n.t(QStringLiteral("sku")));
        activeLabel->setText(l10n.t(QStringLiteral("Active")));
        activeBlock->caption()->setText(QStringLiteral(" "));
    });
    column->addWidget(pair(sku, activeBlock));

    // The same binding for a text of several lines. The text is given in the constructor, before
    // the connection, because textChanged also fires for changes made by code.
    auto text = [this](const QString& name, QString& value, bool rightToLeft) {
        auto* input = new QPlainTextEdit(value);
        input->setObjectName(name);
        input->setTabChangesFocus(true);
        // Room for two lines of text: with a line spacing of 17 the height is 2 * 17 + 26 = 60.
        input->setFixedHeight(2 * input->fontMetrics().lineSpacing() + 26);
        if (rightToLeft)
            input->setLayoutDirection(Qt::RightToLeft);
        connect(input, &QPlainTextEdit::textChanged, this, [input, &value] { value = input->toPlainText(); });
        return input;
    };
    auto* descriptionEn = new FieldBlock(text(QStringLiteral("product_description_en"), form_.descriptionEn, false));
    auto* descriptionAr = new FieldBlock(text(QStringLiteral("product_description_ar"), form_.descriptionAr, true));
    column->addWidget(pair(descriptionEn, descriptionAr));
    auto* nameArBlock = nameAr;
    texts_.bind([this, nameArBlock, descriptionEn, descriptionAr](const AppLocalizations& l10n) {
        nameBlock_->caption()->setText(l10n.t(QStringLiteral("name")) + QStringLiteral(" (EN)"));
        nameArBlock->caption()->setText(l10n.t(QStringLiteral("name")) + QStringLiteral(" (ع)"));
        descriptionEn->caption()->setText(l10n.t(QStringLiteral("Description")) + QStringLiteral(" (EN)"));
        descriptionAr->caption()->setText(l10n.t(QStringLiteral("Description")) + QStringLiteral(" (ع)"));
        // Only the key is kept, so an error on show has to be set again in the new language.
        if (!nameErrorKey_.isEmpty())
            nameBlock_->setMessage(l10n.t(nameErrorKey_));
    });

    column->addWidget(chipRow("categories", "Categories", form_.categories));
    if (!metaList("taxes").empty())
        column->addWidget(chipRow("taxes", "Taxes", form_.taxes));
    return box;
}

// Offers the entries of one meta list as chips that add to or remove from set, a member of form_.
// An id in set without an entry in the list gets no chip and stays in set untouched.
QWidget* ProductFormDialog::chipRow(const char* key, const char* caption, std::vector<qint64>& set)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("product_%1").arg(QLatin1String(key)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel;
    title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#0E1030;"));
    column->addWidget(title);
    const QString captionKey = QString::fromUtf8(caption);
    const Json items = metaList(key);
    QLabel* none = nullptr;
    if (items.empty()) {
        none = new QLabel;
        none->setObjectName(QStringLiteral("product_%1_none").arg(QLatin1String(key)));
        none->setStyleSheet(QStringLiteral("color:#5B5D75;"));
        column->addWidget(none);
    } else {
        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 8);
        for (const Json& item : items) {
            const Json& idValue = jsonMember(item, "id");
            const auto id = idValue.is_null() ? std::nullopt : cloudWholeNumber(&idValue);
            // An entry without a readable id couldn't be put into the set, so it gets no chip.
            if (!id)
                continue;
            const bool chosen = std::find(set.begin(), set.end(), *id) != set.end();
            auto* chip = new TiloPill(jsonText(jsonMember(item, "name")), chosen, {}, {}, 36);
            chip->setObjectName(QStringLiteral("product_%1_%2").arg(QLatin1String(key)).arg(*id));
            QPointer<TiloPill> guard(chip);
            // The pill keeps no selection: the set is the truth.
            connect(chip, &QAbstractButton::clicked, this, [&set, guard, id = *id] {
                // Asks the set and not the pill. With {3, 7} a click on 7 finds it, so now is
                // false and 7 is to go; the next click brings it back.
                const bool now = std::find(set.begin(), set.end(), id) == set.end();
                ProductForm::choose(set, id, now);
                if (guard)
                    guard->setSelected(now);
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    texts_.bind([title, none, captionKey](const AppLocalizations& l10n) {
        title->setText(l10n.t(captionKey));
        if (none)
            none->setText(l10n.t(QStringLiteral("None")));
    });
    return box;
}

QWidget* ProductFormDialog::buildMedia()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Page 0 is the photo, page 1 the ring; showPhoto() switches by these numbers.
    auto* thumb = new QStackedWidget;
    thumb->setFixedSize(64, 64);
    photo_ = new CloudImageView;
    photo_->setObjectName(QStringLiteral("product_photo"));
    photo_->setCornerRadius(12);
    photo_->setFrame(colors::color(colors::surfaceContainer), colors::color(colors::outlineVariant));
    photo_->setPlaceholderGlyph(glyphs::image, colors::color(colors::unselectedControl), 28);
    photo_->setBrokenGlyph(glyphs::brokenImage, colors::color(colors::unselectedControl), 28);
    thumb->addWidget(photo_);
    auto* ringBox = new QWidget;
    auto* ringLayout = new QVBoxLayout(ringBox);
    photoRing_ = new ProgressRing(colors::color(colors::primary), 24, 2.5);
    ringLayout->addWidget(photoRing_, 0, Qt::AlignCenter);
    thumb->addWidget(ringBox);
    row->addWidget(thumb);
    pickPhoto_ = new QPushButton;
    pickPhoto_->setObjectName(QStringLiteral("product_photo_pick"));
    pickPhoto_->setProperty("variant", QStringLiteral("outlined"));
    pickPhoto_->setIcon(glyphIcon(glyphs::addPhotoAlternate, colors::color(colors::ink)));
    connect(pickPhoto_, &QPushButton::clicked, this,
            [this] { runDetached(pickImage(), QStringLiteral("product-form:photo")); });
    row->addWidget(pickPhoto_);
    removePhoto_ = new QPushButton;
    removePhoto_->setObjectName(QStringLiteral("product_photo_remove"));
    removePhoto_->setProperty("variant", QStringLiteral("text"));
    removePhoto_->setProperty("tone", QStringLiteral("error"));
    connect(removePhoto_, &QPushButton::clicked, this, [this] {
        // Back to the photo the product had: removing that one is the cloud's to do.
        form_.photoMediaId = openedMediaId_;
        form_.photoUrl = openedPhotoUrl_;
        uploadedHere_ = false;
        showPhoto();
    });
    row->addWidget(removePhoto_);
    row->addStretch(1);
    texts_.bind([this](const AppLocalizations& l10n) {
        pickPhoto_->setText(l10n.t(form_.photoUrl.isEmpty() ? QStringLiteral("Add photo") : QStringLiteral("Replace photo")));
        removePhoto_->setText(l10n.t(QStringLiteral("Remove photo")));
    });
    showPhoto();
    return box;
}

// Brings the photo area in line with uploading_, uploadedHere_ and form_.photoUrl; code that
// changes one of them has to come through here afterwards.
void ProductFormDialog::showPhoto()
{
    if (!photo_)
        return;
    // Adding photo_ to the stack made the stack its parent. Put into a box of its own, the cast
    // would give null and the next line would crash.
    auto* thumb = qobject_cast<QStackedWidget*>(photo_->parentWidget());
    thumb->setCurrentIndex(uploading_ ? 1 : 0);
    photo_->setUrl(form_.photoUrl);
    pickPhoto_->setEnabled(!uploading_);
    removePhoto_->setEnabled(!uploading_);
    // Offered only for a photo uploaded in this dialog, since removing means going back to the one
    // the product opened with.
    removePhoto_->setVisible(uploadedHere_ && !form_.photoUrl.isEmpty());
    pickPhoto_->setText(l10nOf(this).t(form_.photoUrl.isEmpty() ? QStringLiteral("Add photo")
                                                                 : QStringLiteral("Replace photo")));
}

// Prices are kept in form_ as typed; they are judged when form_.check() runs on saving, so half a
// number is no error while typing.
QWidget* ProductFormDialog::buildPricing()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    price_ = productDecimal(QStringLiteral("product_price"));
    price_->setText(form_.price);
    connect(price_, &QLineEdit::textEdited, this, [this](const QString& text) {
        form_.price = text;
        if (!priceErrorKey_.isEmpty())
            setPriceError(QString());
    });
    connect(price_, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    priceBlock_ = new FieldBlock(price_);
    priceBlock_->messageLabel()->setObjectName(QStringLiteral("product_price_error"));
    auto* special = productDecimal(QStringLiteral("product_special_price"));
    special->setText(form_.specialPrice);
    connect(special, &QLineEdit::textEdited, this, [this](const QString& text) { form_.specialPrice = text; });
    auto* specialBlock = new FieldBlock(special);
    column->addWidget(pair(priceBlock_, specialBlock));

    auto* type = new QComboBox;
    type->setObjectName(QStringLiteral("product_special_price_type"));
    // Stays -1 when the form's type isn't in the list. With ids a, b, c and the type b it becomes
    // 1; of two equal ids the first counts.
    int current = -1;
    for (const Json& item : metaList("price_types")) {
        const QString id = jsonText(jsonMember(item, "id"));
        type->addItem(jsonText(jsonMember(item, "name")), id);
        if (id == form_.specialPriceType && current < 0)
            current = type->count() - 1;
    }
    // Also needed for -1: the box selects its first entry by itself when that is added, which
    // would show a type the form doesn't hold.
    type->setCurrentIndex(current);
    // activated comes from the user's choice only, so the line above doesn't write to the form. An
    // entry without an id counts as "fixed".
    connect(type, &QComboBox::activated, this, [this, type](int index) {
        const QString id = type->itemData(index).toString();
        form_.specialPriceType = id.isEmpty() ? QStringLiteral("fixed") : id;
    });
    auto* typeBlock = new FieldBlock(type);
    auto* start = new DateField(QStringLiteral("product_special_price_start"), form_.specialPriceStart,
                                [this](QDate day) { form_.specialPriceStart = day; }, productDates());
    auto* end = new DateField(QStringLiteral("product_special_price_end"), form_.specialPriceEnd,
                              [this](QDate day) { form_.specialPriceEnd = day; }, productDates());
    auto* three = new ResponsivePair({typeBlock, start, end}, wide_);
    pairs_.push_back(three);
    column->addWidget(three);
    texts_.bind([this, specialBlock, typeBlock, start, end](const AppLocalizations& l10n) {
        QString label = l10n.t(QStringLiteral("price"));
        // Without meta_ the reference binds to a temporary, whose life it extends. With "EUR" the
        // caption ends in " (EUR)"; an empty currency, or one that is no string, leaves the
        // brackets out.
        const Json& currency = meta_ ? jsonMember(*meta_, "currency") : Json();
        if (currency.is_string() && !currency.get<std::string>().empty())
            label += QStringLiteral(" (") + fromUtf8(currency.get<std::string>()) + u')';
        priceBlock_->caption()->setText(label);
        if (!priceErrorKey_.isEmpty())
            priceBlock_->setMessage(l10n.t(priceErrorKey_));
        specialBlock->caption()->setText(l10n.t(QStringLiteral("special_price")));
        typeBlock->caption()->setText(l10n.t(QStringLiteral("special_price_type")));
        start->setCaption(l10n.t(QStringLiteral("special_price_start")));
        end->setCaption(l10n.t(QStringLiteral("special_price_end")));
    });
    return box;
}

QWidget* ProductFormDialog::buildAdditional()
{
    auto* from = new DateField(QStringLiteral("product_new_from"), form_.newFrom,
                               [this](QDate day) { form_.newFrom = day; }, productDates());
    auto* to = new DateField(QStringLiteral("product_new_to"), form_.newTo, [this](QDate day) { form_.newTo = day; },
                             productDates());
    texts_.bind([from, to](const AppLocalizations& l10n) {
        from->setCaption(l10n.t(QStringLiteral("new_from")));
        to->setCaption(l10n.t(QStringLiteral("new_to")));
    });
    return pair(from, to);
}

// Serves two kinds of objects: the viewport, whose resizes set the width mode and then go on as
// usual, and rows with a "toggles" property, where a release of the mouse is used up.
bool ProductFormDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize)
        setWide(static_cast<QResizeEvent*>(event)->size().width() >= kWideFrom);
    if (event->type() == QEvent::MouseButtonRelease) {
        // An object without the property gives a null pointer, the cast fails and the event passes
        // on. A release on the switch itself isn't seen here, as the filter sits on the row, so it
        // doesn't toggle twice.
        if (auto* toggles = qobject_cast<QAbstractButton*>(watched->property("toggles").value<QObject*>())) {
            toggles->toggle();
            return true;
        }
    }
    return Overlay<bool>::eventFilter(watched, event);
}

void ProductFormDialog::setWide(bool wide)
{
    // Rows are laid out again only when the limit of 640 is crossed: 900 to 700 changes nothing,
    // 700 to 600 makes them narrow.
    if (wide == wide_ && scroll_)
        return;
    wide_ = wide;
    for (const auto& row : pairs_) {
        if (row)
            row->setWide(wide);
    }
    if (options_)
        options_->setWide(wide);
    if (recipe_)
        recipe_->setWide(wide);
}

QString ProductFormDialog::nameError() const
{
    return nameErrorKey_.isEmpty() ? QString() : l10nOf(this).t(nameErrorKey_);
}

QString ProductFormDialog::priceError() const
{
    return priceErrorKey_.isEmpty() ? QString() : l10nOf(this).t(priceErrorKey_);
}

// Compares contents and doesn't count edits, so a text changed and typed back leaves nothing to
// ask about.
bool ProductFormDialog::isDirty() const
{
    return form_.fingerprint() != pristine_;
}

// Takes a finished text, unlike the two setters below, so the banner keeps its language when the
// dialog's changes. An empty text hides the banner. The cast holds because the constructor makes
// bannerText_ as a BannerText.
void ProductFormDialog::setError(const QString& error)
{
    error_ = error;
    static_cast<BannerText*>(bannerText_)->setFull(error);
    banner_->setVisible(!error.isEmpty());
}

// Takes a translation key; an empty one clears the message. Without the body the key is only
// stored, and the binding in buildGeneral() shows it later.
void ProductFormDialog::setNameError(const QString& key)
{
    nameErrorKey_ = key;
    if (nameBlock_)
        nameBlock_->setMessage(key.isEmpty() ? QString() : l10nOf(this).t(key));
}

void ProductFormDialog::setPriceError(const QString& key)
{
    priceErrorKey_ = key;
    if (priceBlock_)
        priceBlock_->setMessage(key.isEmpty() ? QString() : l10nOf(this).t(key));
}

// Besides the look, this sets the flag that requestClose() and runSave() test, so a close or a
// second save is refused while a write runs, and from which retranslate() picks the label.
void ProductFormDialog::setSaving(bool saving)
{
    saving_ = saving;
    close_->setEnabled(!saving);
    cancel_->setEnabled(!saving);
    save_->setEnabled(!saving);
    saveIcon_->setVisible(!saving);
    saveRing_->setVisible(saving);
    showBusyLook(save_, saving);
    saveLabel_->setText(l10nOf(this).t(saving ? QStringLiteral("Saving…") : QStringLiteral("save")));
}

void ProductFormDialog::setUploading(bool uploading)
{
    uploading_ = uploading;
    showPhoto();
}

// Scrolls so that the field stands a tenth of the viewport below its top edge. A null field, or
// one outside the scrolled body, is ignored, so callers may pass what they found.
void ProductFormDialog::reveal(QWidget* field)
{
    if (!scroll_ || !field || !scroll_->widget()->isAncestorOf(field))
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int top = field->mapTo(scroll_->widget(), QPoint(0, 0)).y();
    // With the field at 900 and a viewport 500 high the target is 850; clamping keeps it within
    // reach near either end.
    const int target = std::clamp(top - scroll_->viewport()->height() / 10, bar->minimum(), bar->maximum());
    if (!scrolling_) {
        scrolling_ = new QVariantAnimation(this);
        scrolling_->setDuration(220);
        scrolling_->setEasingCurve(QEasingCurve::OutCubic);
        connect(scrolling_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { scroll_->verticalScrollBar()->setValue(value.toInt()); });
    }
    // Stopped and restarted from where the bar is now, so a second call during a scroll doesn't
    // jump.
    scrolling_->stop();
    scrolling_->setStartValue(bar->value());
    scrolling_->setEndValue(target);
    scrolling_->start();
}

// The menu decides which meta data is read, so it is settled first; a product that already has one
// saves that request.
QCoro::Task<> ProductFormDialog::runLoad(QPointer<ProductFormDialog> self)
{
    const state::WeakContainer container = self->container_;
    try {
        const std::shared_ptr<ProductApi> api = container->read(productApiProvider);
        // A product of a menu of its own keeps it; every other takes the first.
        if (!self->form_.menuId) {
            QCoro::Task<std::optional<qint64>> first = api->defaultMenuId();
            // Stored in a local first: self may be gone by now, so it can't be written to until it
            // is checked.
            const std::optional<qint64> menu = co_await std::move(first);
            if (!self)
                co_return;
            self->form_.menuId = menu;
        }
        Json meta = Json::object();
        if (const std::optional<qint64> menu = self->form_.menuId) {
            QCoro::Task<Json> reading = api->formMeta(*menu);
            meta = co_await std::move(reading);
            if (!self)
                co_return;
        }
        // Set only once the requests have gone well; after a failure meta_ stays empty, and the
        // body is still built under the error banner.
        self->meta_ = std::move(meta);
    } catch (const std::exception&) {
        if (!self)
            co_return;
        self->setError(failureText(std::current_exception(), QString()));
    }
    // A dialog that has been closed can still exist, hence both tests; it needs no body any more.
    if (!self || self->isFinished())
        co_return;
    self->loading_ = false;
    self->buildBody();
}

QCoro::Task<> ProductFormDialog::save()
{
    return runSave(this);
}

QCoro::Task<> ProductFormDialog::runSave(QPointer<ProductFormDialog> self)
{
    // Refuses a second start while one save is running, whether it comes from the button or from
    // the question on leaving.
    if (!self || self->saving_ || self->isFinished())
        co_return;
    using Field = ProductForm::Failure::Field;
    // check() reports one failure at a time. The name and the price have a message at their own
    // field; the others go into the banner, and the input they concern is scrolled to.
    if (const std::optional<ProductForm::Failure> failure = self->form_.check()) {
        const AppLocalizations l10n = l10nOf(self);
        switch (failure->field) {
        case Field::name:
            self->setError(QString());
            self->setNameError(failure->message);
            self->reveal(self->nameEn_);
            break;
        case Field::price:
            self->setError(QString());
            self->setNameError(QString());
            self->setPriceError(failure->message);
            self->reveal(self->price_);
            break;
        default: {
            // The arguments fill the numbered places of the translated text in turn, the first %1,
            // the next %2.
            QString message = l10n.t(failure->message);
            for (const QString& argument : failure->arguments)
                message = message.arg(argument);
            self->setNameError(QString());
            self->setPriceError(QString());
            self->setError(message);
            QWidget* field = nullptr;
            if (failure->field == Field::optionPrice && self->options_) {
                // Looks for the editor by its option and not by position, so the order of the
                // editors doesn't matter; a null editor is passed over.
                for (const auto& editor : self->options_->editors()) {
                    if (editor && editor->option() == self->form_.options[size_t(failure->group)])
                        field = editor->priceInput(failure->value);
                }
            } else if (self->recipe_) {
                // Here group is the recipe row, and a failure that isn't about the quantity leads
                // to the loss input.
                field = failure->field == Field::quantity ? self->recipe_->quantityInput(failure->group)
                                                          : self->recipe_->lossInput(failure->group);
            }
            self->reveal(field);
            break;
        }
        }
        co_return;
    }
    // Only a form that passed the check gets this far. Old messages go before the request, so what
    // shows afterwards belongs to this attempt.
    self->setSaving(true);
    self->setError(QString());
    self->setNameError(QString());
    self->setPriceError(QString());
    // Payload, id and container are copied into the coroutine before the first wait, so the write
    // and the sync can go on even if the dialog is deleted meanwhile.
    const Json body = self->form_.payload();
    const std::optional<ApiId> id = self->productId_;
    const state::WeakContainer container = self->container_;
    std::optional<QString> failed;
    try {
        const std::shared_ptr<ProductApi> api = container->read(productApiProvider);
        if (id) {
            QCoro::Task<Json> writing = api->update(*id, body);
            co_await std::move(writing);
        } else {
            QCoro::Task<Json> writing = api->create(body);
            co_await std::move(writing);
        }
        // "Saving…" stays until the pass that brings the change in has ended.
        if (container) {
            const auto sync = container->notifier(syncControllerProvider);
            QCoro::Task<> syncing = sync->syncNow();
            co_await std::move(syncing);
        }
    } catch (const std::exception&) {
        failed = failureText(std::current_exception(), QString());
    }
    if (!self || self->isFinished())
        co_return;
    if (failed) {
        // Unlocks the dialog again with the input kept, so the user can correct it and save once
        // more.
        self->setSaving(false);
        self->setError(*failed);
        co_return;
    }
    // Texts and host are looked up through the dialog, so the notice comes before accept() ends
    // it.
    const AppLocalizations l10n = l10nOf(self);
    if (OverlayHost* host = overlayHostFor(self))
        host->notices()->showNotice({.text = l10n.t(QStringLiteral("saved")), .tone = NoticeTone::success});
    self->accept(true);
}

QCoro::Task<> ProductFormDialog::pickImage()
{
    return runPick(this);
}

// Asks for an image file, uploads it and puts the resulting id and URL into form_; the product
// itself isn't written here, that is left to runSave().
QCoro::Task<> ProductFormDialog::runPick(QPointer<ProductFormDialog> self)
{
    if (!self || self->uploading_ || self->isFinished())
        co_return;
    const state::WeakContainer container = self->container_;
    const std::shared_ptr<platform::FileDialogService> dialogs = container->read(fileDialogsProvider);
    const platform::FileTypeFilter filter{QStringLiteral("images"), QStringLiteral("image/*"),
                                          {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                           QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("heic")}};
    QCoro::Task<platform::FileDialogAnswer> asking = dialogs->openFile(filter);
    const platform::FileDialogAnswer answer = co_await std::move(asking);
    if (!self || self->isFinished() || !answer.isChosen())
        co_return;
    self->setUploading(true);
    std::optional<Json> media;
    std::optional<QString> failed;
    try {
        const std::shared_ptr<ProductApi> api = container->read(productApiProvider);
        QCoro::Task<Json> uploading = api->uploadMedia(answer.path);
        media = co_await std::move(uploading);
    } catch (const std::exception&) {
        failed = failureText(std::current_exception(), QString());
    }
    // A dialog closed meanwhile drops the outcome.
    if (!self || self->isFinished())
        co_return;
    if (failed) {
        self->setUploading(false);
        self->setError(*failed);
        co_return;
    }
    const Json& id = jsonMember(*media, "id");
    self->form_.photoMediaId = id.is_null() ? std::nullopt : cloudWholeNumber(&id);
    const Json& url = jsonMember(*media, "url");
    self->form_.photoUrl = jsonText(url.is_null() ? jsonMember(*media, "preview_image_url") : url);
    // Set before setUploading(), whose showPhoto() decides from it and the new URL whether removal
    // is offered.
    self->uploadedHere_ = true;
    self->setUploading(false);
}

// The way out for the close and cancel buttons. It does nothing while a save runs, while the
// question on leaving is open or once the dialog has ended.
void ProductFormDialog::requestClose()
{
    if (saving_ || leave_.isOpen() || isFinished())
        return;
    leave_.leave(
        this, isDirty(),
        [self = QPointer<ProductFormDialog>(this)](UnsavedDecision decision) { return actOnLeave(self, decision); },
        QStringLiteral("product-form:leave"));
}

// Discarding ends the dialog without a result. Another decision saves, and if the check or the
// write fails, the dialog stays open with the error on show.
QCoro::Task<> ProductFormDialog::actOnLeave(QPointer<ProductFormDialog> self, UnsavedDecision decision)
{
    if (!self)
        co_return;
    if (decision == UnsavedDecision::discard) {
        self->dismiss();
        co_return;
    }
    QCoro::Task<> saving = self->save();
    co_await std::move(saving);
}

void ProductFormDialog::changeEvent(QEvent* event)
{
    Overlay<bool>::changeEvent(event);
    // retranslate() uses title_ without a test, so a language change before the header exists is
    // passed over; the constructor sets the texts itself.
    if (event->type() == QEvent::LocaleChange && title_)
        retranslate();
}

// Called at the end of the constructor, when the body is built and on a language change; options_
// and recipe_ are still null the first time. The Save label depends on saving_, so a language
// change during a save keeps "Saving…".
void ProductFormDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(isEdit() ? QStringLiteral("edit_product") : QStringLiteral("add_product")));
    subtitle_->setText(
        l10n.t(isEdit() ? QStringLiteral("Update this catalog item") : QStringLiteral("New item in your catalog")));
    close_->setToolTip(l10n.t(QStringLiteral("cancel")));
    cancel_->setText(l10n.t(QStringLiteral("cancel")));
    saveLabel_->setText(l10n.t(saving_ ? QStringLiteral("Saving…") : QStringLiteral("save")));
    texts_.apply(l10n);
    if (options_)
        options_->retranslate(l10n);
    if (recipe_)
        recipe_->retranslate(l10n);
}

// Waits until the dialog has closed. False means there was no host to show it on or it closed
// without a result; true comes from the accept(true) that ends a successful save, so a caller can
// tell whether anything was written.
QCoro::Task<bool> openProductForm(state::Container& container, QWidget* context, std::optional<ApiId> productId,
    std::optional<Json> product)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        co_return false;
    auto* dialog = new ProductFormDialog(container, std::move(productId), std::move(product));
    const std::optional<bool> saved = co_await host->showDialog(dialog);
    co_return saved.value_or(false);
}

}  // namespace tillora
