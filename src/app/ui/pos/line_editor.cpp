/*
 * Edits one cart line in a dialog: quantity, takeaway flag, note and unit price, with removal and
 * option changes beside them. The constructor copies the line and records its starting values; the
 * controls change the working values and call redraw, which derives the texts and enabled states
 * from them. Nothing reaches the cart until save, which hands the differences to a detached
 * coroutine and closes at once. Removing and changing options go to the cart directly and drop
 * unsaved edits. Closing, saving and removing share the closing_ flag, so a second one does
 * nothing. Coroutines that wait for another dialog hold a guarded pointer and test it again
 * afterwards.
 */
#include "ui/pos/line_editor.h"

#include <cmath>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/money_map.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_menu.h"
#include "data/repositories/cloud_values.h"
#include "data/user_permissions.h"
#include "ui/app_keys.h"
#include "ui/cart/cart_controller.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/cart_line_options.h"
#include "ui/pos/modifier_picker.h"
#include "ui/pos/price_keypad.h"
#include "ui/pos/product_placeholder.h"
#include "ui/pos/register_money.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kMaxWidth = 440;
constexpr int kMaxNote = 500;
// Amounts are doubles, so prices are compared with this tolerance instead of ==: 12.0004 counts as
// 12, while 12.01 is a different price.
constexpr double kSamePrice = 0.001;

// The right that canChangePrice asks for; without it the price field is read-only and no price is
// sent.
const QString kPriceRight = QStringLiteral("admin.orders.change_price");

// Returned without a parent; the layout it is added to gives it one. The 22 px corner radius is
// half the fixed 44 px side, which makes the button a circle.
QToolButton* roundButton(char16_t glyph, const QString& name, const QString& label)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAccessibleName(label);
    button->setToolTip(label);
    button->setIcon(glyphIcon(glyph, colors::color(colors::ink)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: #FFFFFF; border: 1px solid #D0CCC8;"
                                         " border-radius: 22px; }"
                                         "QToolButton:pressed { background: #F3F0EA; }"
                                         "QToolButton:disabled { background: #F3F0EA; border-color: #E6E2DB; }"));
    return button;
}

// Auto-exclusive works among buttons with the same parent, so the segments of one choice must sit
// in one widget. Clicking the checked one leaves it checked.
QPushButton* segment(char16_t glyph, const QString& name)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(glyphIcon(glyph, colors::color(colors::ink)));
    button->setIconSize(QSize(18, 18));
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFFFFF; color: #0E1030; border: 1px solid #D0CCC8; min-height: 40px;"
        " font-size: 14px; font-weight: 600; }"
        "QPushButton:checked { background: #EEF0FF; color: #2E3BD1; border: 1px solid #3D4EF5; }"));
    return button;
}

// Plain text is set because a QLabel otherwise guesses the format, and a product name or option
// containing tags would be drawn as markup.
QLabel* plainLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// The order matters: the starting values come first because the widgets are filled from them, the
// state listeners come after all widgets exist because they call redraw, and the first redraw
// comes last. Widgets made here without a parent get one from the layouts.
LineEditor::LineEditor(state::Container& container, Json line, QWidget* parent)
    : Overlay<bool>(parent),
      container_(container),
      line_(std::move(line)),
      changeOptions_(new QPushButton),
      closeButton_(nullptr),
      minus_(nullptr),
      qtyLabel_(plainLabel(QStringLiteral("line_editor_qty"))),
      plus_(nullptr),
      summary_(plainLabel(QStringLiteral("line_editor_summary"))),
      typeChoice_(new QWidget),
      dineIn_(nullptr),
      takeawaySegment_(nullptr),
      note_(new QPlainTextEdit),
      noteCount_(plainLabel(QStringLiteral("line_editor_note_count"))),
      original_(plainLabel(QStringLiteral("line_editor_original_price"))),
      reset_(nullptr),
      price_(new QLineEdit),
      footerTotal_(plainLabel(QStringLiteral("line_editor_total"))),
      save_(new QPushButton),
      remove_(new QPushButton)
{
    setObjectName(QStringLiteral("line_editor"));
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations l10n = l10nOf(parent);

    // The starting values, all from the line as it stands now.
    const Json& qty = jsonMember(line_, "qty");
    // A missing or unreadable quantity counts as 1. The two flags below are set only by a JSON
    // true; a missing member, a number or a string leaves them false.
    qty_ = qty.is_null() ? 1 : cloudNumberTruncated(&qty).value_or(1);
    takeaway_ = jsonMember(line_, "is_takeaway") == Json(true);
    priceOverridden_ = jsonMember(line_, "is_price_overridden") == Json(true);
    priceValue_ = currentAmount();
    initialQty_ = qty_;
    initialTakeaway_ = takeaway_;
    const Json& noteValue = jsonMember(line_, "note");
    const QString note = noteValue.is_string() ? fromUtf8(noteValue.get<std::string>()) : QString();
    // Trimmed here because isDirty and save trim the field's text as well; otherwise a stored note
    // with spaces around it would look edited as soon as the editor opened.
    initialNote_ = note.trimmed();
    initialPrice_ = priceValue_;
    const QString formatted = MoneyMap(unitPrice()).formatted();
    const QString totalFormatted = MoneyMap(jsonMember(line_, "total")).formatted();
    // The way amounts are written is taken from the unit price's ready-made text, or from the line
    // total's when there is none, so amounts computed here match those that came with the line.
    style_ = MoneyStyle::of(!formatted.isEmpty() ? formatted : totalFormatted, MoneyMap(unitPrice()).currency());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: picture, name, unit price, options, "Change options", close.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 12, 12);
    header->setSpacing(12);
    const Json product = menuProduct();
    const Json& thumbnail = jsonMember(product, "thumbnail");
    const QString thumb = thumbnail.is_string() ? fromUtf8(thumbnail.get<std::string>()) : QString();
    // A line whose product is not in the loaded menu, or has no thumbnail text, gets the
    // placeholder alone; with a thumbnail the placeholder is handed to the photo widget.
    QWidget* picture = thumb.isEmpty() ? static_cast<QWidget*>(new ProductPlaceholder(22, 8))
                                       : new CachedPhoto(thumb, new ProductPlaceholder(22, 8));
    picture->setObjectName(QStringLiteral("line_editor_picture"));
    picture->setFixedSize(56, 56);
    header->addWidget(picture, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = plainLabel(QStringLiteral("line_editor_name"));
    name->setWordWrap(true);
    // Room for two lines of the name plus 4 px; a longer name is cut instead of pushing the header
    // down.
    name->setMaximumHeight(2 * QFontMetrics(TilloraType::brand(18).font()).height() + 4);
    name->setText(l10n.name(jsonText(jsonMember(jsonMember(line_, "item"), "name"))));
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(name);
    titles->addWidget(name);
    auto* unit = plainLabel(QStringLiteral("line_editor_unit_price"));
    unit->setText(formatted);
    unit->setLayoutDirection(Qt::LeftToRight);
    // The label is forced left to right to keep the order of digits and currency, so Qt no longer
    // mirrors its alignment. The side is picked by hand from the editor's own direction.
    unit->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(unit);
    titles->addWidget(unit);
    const QStringList optionLines = itemOptionLines(jsonMember(line_, "options"), l10n);
    if (!optionLines.isEmpty()) {
        auto* options = plainLabel(QStringLiteral("line_editor_options"));
        options->setWordWrap(true);
        options->setText(optionLines.join(QStringLiteral("  \u00B7  ")));
        TilloraType::text({.color = colors::color(colors::primary), .size = 12}).applyTo(options);
        titles->addWidget(options);
    }
    changeOptions_->setObjectName(QStringLiteral("line_editor_change_options"));
    changeOptions_->setText(l10n.t(QStringLiteral("Change options")));
    changeOptions_->setIcon(glyphIcon(glyphs::tune, colors::color(colors::primary)));
    changeOptions_->setProperty("variant", QStringLiteral("text"));
    changeOptions_->setCursor(Qt::PointingHandCursor);
    changeOptions_->setVisible(!productOptions().empty());
    connect(changeOptions_, &QPushButton::clicked, this,
            [this] { runDetached(changeOptions(), QStringLiteral("line editor options")); });
    titles->addWidget(changeOptions_, 0, Qt::AlignLeading);
    header->addLayout(titles, 1);
    closeButton_ = makeDialogCloseButton(*this, QStringLiteral("line_editor_close"));
    closeButton_->setToolTip(l10n.t(QStringLiteral("Close")));
    // Closing goes through the editor so the closing flag is set.
    disconnect(closeButton_, nullptr, nullptr, nullptr);
    connect(closeButton_, &QToolButton::clicked, this, &LineEditor::close);
    header->addWidget(closeButton_, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(makeDivider());

    // Body.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("line_editor_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(0);

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(16);
    stepper->addStretch(1);
    minus_ = roundButton(glyphs::remove, QStringLiteral("line_editor_minus"), l10n.t(QStringLiteral("Decrease quantity")));
    plus_ = roundButton(glyphs::add, QStringLiteral("line_editor_plus"), l10n.t(QStringLiteral("Increase quantity")));
    // The count stops at 1; taking the line out of the cart is left to the Remove button. The test
    // stands here as well as in redraw's enabling of the button.
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        if (qty_ > 1)
            --qty_;
        redraw();
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        ++qty_;
        redraw();
    });
    stepper->addWidget(minus_);
    qtyLabel_->setAlignment(Qt::AlignCenter);
    qtyLabel_->setMinimumWidth(56);
    TilloraType::brand(32, {.color = colors::color(colors::ink), .weight = 700}).applyTo(qtyLabel_);
    stepper->addWidget(qtyLabel_);
    stepper->addWidget(plus_);
    stepper->addStretch(1);
    column->addLayout(stepper);
    column->addSpacing(6);
    summary_->setLayoutDirection(Qt::LeftToRight);
    summary_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(summary_);
    column->addWidget(summary_);
    column->addSpacing(16);

    typeChoice_->setObjectName(QStringLiteral("line_editor_order_type"));
    auto* typeColumn = new QVBoxLayout(typeChoice_);
    // The 16 px gap below belongs to this widget, so it disappears along with the choice when
    // redraw hides it.
    typeColumn->setContentsMargins(0, 0, 0, 16);
    typeColumn->setSpacing(6);
    auto* typeLabel = plainLabel(QStringLiteral("line_editor_order_type_label"));
    typeLabel->setText(l10n.t(QStringLiteral("Order type")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}).applyTo(typeLabel);
    typeColumn->addWidget(typeLabel);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* dineIn = segment(glyphs::restaurant, QStringLiteral("line_editor_dine_in"));
    // A key: the English table gives "Dine-in", and so does every language without it.
    dineIn->setText(l10n.t(QStringLiteral("Dine-in (this item)")));
    auto* takeawaySegment = segment(glyphs::takeoutDining, QStringLiteral("line_editor_takeaway"));
    takeawaySegment->setText(l10n.t(QStringLiteral("Takeaway")));
    dineIn_ = dineIn;
    takeawaySegment_ = takeawaySegment;
    connect(dineIn, &QPushButton::clicked, this, [this] {
        takeaway_ = false;
        redraw();
    });
    connect(takeawaySegment, &QPushButton::clicked, this, [this] {
        takeaway_ = true;
        redraw();
    });
    segments->addWidget(dineIn, 1);
    segments->addWidget(takeawaySegment, 1);
    typeColumn->addLayout(segments);
    column->addWidget(typeChoice_);

    auto* noteLabel = plainLabel(QStringLiteral("line_editor_note_label"));
    noteLabel->setText(l10n.t(QStringLiteral("Order note")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}).applyTo(noteLabel);
    column->addWidget(noteLabel);
    column->addSpacing(6);
    note_->setObjectName(QStringLiteral("line_editor_note"));
    note_->setPlaceholderText(l10n.t(QStringLiteral("Example: No sugar, no ice...")));
    note_->setPlainText(note.left(kMaxNote));
    note_->setTabChangesFocus(true);
    const int lineHeight = note_->fontMetrics().lineSpacing();
    note_->setMinimumHeight(lineHeight + 20);
    note_->setMaximumHeight(3 * lineHeight + 20);
    note_->installEventFilter(this);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        // The field refuses more than 500 characters.
        const QString text = note_->toPlainText();
        if (text.size() > kMaxNote) {
            // Setting the text moves the cursor to the start and emits textChanged again; the
            // nested call finds 500 characters and only redraws. The position is therefore saved
            // first and restored within the limit: pasting 30 characters at the end of 490 leaves
            // the cursor at 520, which becomes 500.
            QTextCursor cursor = note_->textCursor();
            const int at = cursor.position();
            note_->setPlainText(text.left(kMaxNote));
            cursor.setPosition(std::min(at, kMaxNote));
            note_->setTextCursor(cursor);
        }
        redraw();
    });
    column->addWidget(note_);
    noteCount_->setAlignment(Qt::AlignTrailing);
    TilloraType::text({.color = colors::color(colors::hint), .size = 11}).applyTo(noteCount_);
    column->addWidget(noteCount_);
    column->addSpacing(12);

    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(8);
    priceRow->addWidget(glyphLabel(glyphs::sell, 18, colors::color(colors::muted)));
    auto* priceLabel = plainLabel(QStringLiteral("line_editor_price_label"));
    priceLabel->setText(l10n.t(QStringLiteral("Custom price")) + QStringLiteral(" (") +
                        l10n.t(QStringLiteral("optional")) + QLatin1Char(')'));
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(priceLabel);
    priceRow->addWidget(priceLabel, 1);
    original_->setLayoutDirection(Qt::LeftToRight);
    QFont struck = TilloraType::text({.size = 13}).font(original_->font());
    struck.setStrikeOut(true);
    original_->setFont(struck);
    QPalette grey = original_->palette();
    grey.setColor(QPalette::WindowText, colors::color(colors::muted));
    original_->setPalette(grey);
    priceRow->addWidget(original_);
    reset_ = new QToolButton;
    reset_->setObjectName(QStringLiteral("line_editor_reset_price"));
    reset_->setToolTip(l10n.t(QStringLiteral("Reset price")));
    reset_->setIcon(glyphIcon(glyphs::restore, colors::color(colors::primary)));
    reset_->setIconSize(QSize(20, 20));
    reset_->setAutoRaise(true);
    reset_->setCursor(Qt::PointingHandCursor);
    connect(reset_, &QToolButton::clicked, this, &LineEditor::resetPrice);
    priceRow->addWidget(reset_);
    price_->setObjectName(QStringLiteral("line_editor_price"));
    price_->setFixedWidth(116);
    price_->setLayoutDirection(Qt::LeftToRight);
    price_->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    price_->installEventFilter(this);
    // Listens to textEdited, which fires for typing but not for setText. With textChanged, writing
    // the formatted amount into the field would send it back through readPriceText.
    connect(price_, &QLineEdit::textEdited, this, [this](const QString&) {
        readPriceText();
        redraw();
    });
    priceRow->addWidget(price_);
    column->addLayout(priceRow);
    column->addStretch(1);

    QScrollArea* scroll = makeBodyScroll(body, QStringLiteral("line_editor_scroll"));
    layout->addWidget(scroll, 1);
    layout->addWidget(makeDivider());

    // Footer: the line total, Save, Remove.
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(20, 12, 20, 16);
    footer->setSpacing(8);
    auto* totalRow = new QHBoxLayout;
    auto* totalLabel = plainLabel(QStringLiteral("line_editor_total_label"));
    totalLabel->setText(l10n.t(QStringLiteral("Total")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14, .weight = 600}).applyTo(totalLabel);
    totalRow->addWidget(totalLabel);
    totalRow->addStretch(1);
    footerTotal_->setLayoutDirection(Qt::LeftToRight);
    TilloraType::brand(20, {.color = colors::color(colors::ink), .weight = 700}).applyTo(footerTotal_);
    totalRow->addWidget(footerTotal_);
    footer->addLayout(totalRow);
    save_->setObjectName(QStringLiteral("line_editor_save"));
    save_->setText(l10n.t(QStringLiteral("Save changes")));
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, this, &LineEditor::save);
    footer->addWidget(save_);
    remove_->setObjectName(QStringLiteral("line_editor_remove"));
    remove_->setText(l10n.t(QStringLiteral("Remove from cart")));
    remove_->setIcon(glyphIcon(glyphs::deleteOutline, Qt::white));
    remove_->setProperty("variant", QStringLiteral("danger"));
    remove_->setCursor(Qt::PointingHandCursor);
    connect(remove_, &QPushButton::clicked, this,
            [this] { runDetached(confirmRemove(), QStringLiteral("line editor remove")); });
    footer->addWidget(remove_);
    layout->addLayout(footer);

    // Ended in any way (Escape at the barrier too), it is closing.
    connect(this, &OverlayPanel::finished, this, [this] { closing_ = true; });

    // The guarded pointer lets a late notification pass harmlessly once the editor is gone. A new
    // order type can show or hide the dine-in choice, and new permissions can lock or unlock the
    // price.
    const QPointer<LineEditor> self(this);
    const auto redrawLater = [self](const auto*, const auto&) {
        if (self)
            self->redraw();
    };
    orderType_ = container_.listen(posOrderTypeProvider, redrawLater, false);
    permissions_ = container_.listen(userPermissionsProvider, redrawLater, false);
    // Called separately because redraw leaves the price field's text alone, so that it cannot
    // disturb typing.
    showPriceText();
    redraw();
}

LineEditor::~LineEditor() = default;

// ---- the line's values ----

QString LineEditor::lineId() const
{
    return plainText(jsonMember(line_, "id"));
}

// Empty when the line has no item or its id is not readable as a number; menuProduct then finds
// nothing and the options button stays hidden.
std::optional<qint64> LineEditor::productId() const
{
    return cloudNumberTruncated(&jsonMember(jsonMember(line_, "item"), "id"));
}

const Json& LineEditor::unitPrice() const
{
    // A static empty object, so the returned reference stays valid and lookups on a line without a
    // unit price simply find no member.
    static const Json empty = Json::object();
    const Json& unit = jsonMember(line_, "unitPrice");
    return unit.is_object() ? unit : empty;
}

int LineEditor::precision() const
{
    // Two decimals are assumed when the price does not say.
    return int(cloudNumberTruncated(&jsonMember(unitPrice(), "precision")).value_or(2));
}

// The price before any custom one. A line with an original price of 12 and a unit price of 10
// gives 12; without an original price it gives the unit price, and 0 when neither can be read.
double LineEditor::originalAmount() const
{
    if (const auto original = cloudDouble(&jsonMember(jsonMember(line_, "original_price"), "amount")))
        return *original;
    return cloudDouble(&jsonMember(unitPrice(), "amount")).value_or(0);
}

// The price the line carries now. It falls back to originalAmount, which never calls back here, so
// the chain ends at 0 at the latest.
double LineEditor::currentAmount() const
{
    return cloudDouble(&jsonMember(unitPrice(), "amount")).value_or(originalAmount());
}

bool LineEditor::canChangePrice() const
{
    // Permissions not yet obtained hold no right.
    return currentPermissions(container_.read(userPermissionsProvider)).holds(kPriceRight);
}

// The unit price that totals are worked out with. If the right is lost while the editor is open,
// the edited price stops counting and the totals return to the line's own price.
double LineEditor::effectiveUnit() const
{
    return canChangePrice() ? priceValue_ : currentAmount();
}

// Compares with the price at opening, not with the original. For a line opened at 10 whose
// original is 12, going back to 12 is an edit that must be saved, although it is no longer an
// override.
bool LineEditor::priceEdited() const
{
    return canChangePrice() && std::abs(priceValue_ - initialPrice_) >= kSamePrice;
}

// Decides whether Save is enabled and whether save sends anything. Values changed and then changed
// back count as clean, and so do spaces added around the note.
bool LineEditor::isDirty() const
{
    return qty_ != initialQty_ || takeaway_ != initialTakeaway_ || note_->toPlainText().trimmed() != initialNote_ ||
           priceEdited();
}

QString LineEditor::moneyText(double amount) const
{
    return registerMoneyText(amount, precision(), style_);
}

QString LineEditor::plainNumber(double amount) const
{
    return registerPlainNumber(amount, precision());
}

// The ready-made text is shown as long as the price is untouched; an edited price, or a line
// without that text, is formatted here.
QString LineEditor::unitDisplay() const
{
    const QString formatted = MoneyMap(unitPrice()).formatted();
    if (!priceEdited() && !formatted.isEmpty())
        return formatted;
    return moneyText(effectiveUnit());
}

// The line's own total holds only for the quantity and price it came with, so either change
// switches to unit times quantity: 3 at 4.50 gives 13.50. Undoing the change brings the ready-made
// text back.
QString LineEditor::lineTotal() const
{
    const QString formatted = MoneyMap(jsonMember(line_, "total")).formatted();
    if (qty_ == initialQty_ && !priceEdited() && !formatted.isEmpty())
        return formatted;
    return moneyText(effectiveUnit() * double(qty_));
}

// The menu's entry for this line's product, as a copy. Gives JSON null while the menu has no data,
// when the line has no product id, or when the product is not listed.
Json LineEditor::menuProduct() const
{
    const std::optional<qint64> id = productId();
    const Json* menu = container_.read(posMenuProvider).dataOrNull();
    if (!id || !menu)
        return nullptr;
    const Json& products = jsonMember(*menu, "products");
    if (!products.is_array())
        return nullptr;
    for (const Json& product : products) {
        // The id is known to be set here, so a product whose own id cannot be read compares
        // unequal and is skipped.
        if (cloudNumberTruncated(&jsonMember(product, "id")) == id)
            return product;
    }
    return nullptr;
}

Json LineEditor::productOptions() const
{
    // Must be a copy: menuProduct returns a temporary that is gone after this statement, and a
    // reference into it would dangle.
    const Json options = jsonMember(menuProduct(), "options");
    return options.is_array() ? options : Json::array();
}

// ---- drawing ----

void LineEditor::redraw()
{
    // The one place that brings the controls in line with the working values; each handler that
    // changes a value ends with it. It reads rights, order type and menu anew and writes neither
    // the note nor the price field, so it can run in the middle of typing.
    const bool right = canChangePrice();
    qtyLabel_->setText(QString::number(qty_));
    minus_->setEnabled(qty_ > 1);
    summary_->setText(QString::number(qty_) + QStringLiteral(" \u00D7 ") + unitDisplay() + QStringLiteral(" = ") +
                      lineTotal());
    // A single item can be switched to takeaway only while the order is dine-in. Hiding the choice
    // leaves takeaway_ as it was.
    typeChoice_->setVisible(container_.read(posOrderTypeProvider) == QLatin1String("dine_in"));
    // Qt ignores unchecking the checked button of an exclusive set, so when switching to takeaway
    // this line changes nothing and the next one, by checking its segment, clears this one.
    dineIn_->setChecked(!takeaway_);
    takeawaySegment_->setChecked(takeaway_);
    // Counts the text as it stands in the field, with the outer spaces that saving trims off.
    noteCount_->setText(QStringLiteral("%1/%2").arg(note_->toPlainText().size()).arg(kMaxNote));
    original_->setText(moneyText(originalAmount()));
    // The struck-out original and the reset button appear together, only for a custom price.
    // Without the right the button is still shown, but disabled.
    original_->setVisible(priceOverridden_);
    reset_->setVisible(priceOverridden_);
    reset_->setEnabled(right);
    price_->setReadOnly(!right);
    price_->setCursor(right ? Qt::PointingHandCursor : Qt::ArrowCursor);
    footerTotal_->setText(lineTotal());
    save_->setEnabled(!closing_ && isDirty());
    remove_->setEnabled(!closing_);
    changeOptions_->setVisible(!productOptions().empty());
}

// Measured against the original price, unlike priceEdited. With an original of 12, a price of 10
// turns the override on, and entering 12 again turns it off and hides the reset button at the next
// redraw.
void LineEditor::recomputeOverride()
{
    priceOverridden_ = std::abs(priceValue_ - originalAmount()) >= kSamePrice;
}

void LineEditor::showPriceText()
{
    // A focused field holds a bare number that readPriceText can parse; otherwise it shows the
    // money text with its currency.
    price_->setText(price_->hasFocus() ? plainNumber(priceValue_) : moneyText(priceValue_));
}

void LineEditor::readPriceText()
{
    bool ok = false;
    const double typed = price_->text().trimmed().toDouble(&ok);
    // Text that is no finite number, such as an emptied field, keeps the last good price. Leaving
    // the field then writes that price back over the text.
    if (ok && std::isfinite(typed))
        priceValue_ = typed;
    recomputeOverride();
}

bool LineEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == price_) {
        // Swaps the money text for the bare number and selects it, so the first key typed replaces
        // it. The event still goes on to the field below.
        if (event->type() == QEvent::FocusIn) {
            price_->setText(plainNumber(priceValue_));
            price_->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            // Parsing comes before formatting: once the money text is in the field, the typed
            // number is gone.
            readPriceText();
            price_->setText(moneyText(priceValue_));
            redraw();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A tap opens the keypad (with the right) and gives the field no caret.
            if (canChangePrice())
                runDetached(openKeypad(), QStringLiteral("line editor keypad"));
            return true;
        } else if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease) {
            // The rest of a click is swallowed as well, so the field does not get a release or a
            // double click, which would select text, without the press before it.
            return true;
        }
    }
    return Overlay<bool>::eventFilter(watched, event);
}

void LineEditor::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused control left over; the note field keeps its own Enter.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    // Enter in the price field also ends up here and saves. The price is up to date by then, since
    // each edit of the text has already been read.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !note_->hasFocus()) {
        event->accept();
        save();
        return;
    }
    Overlay<bool>::keyPressEvent(event);
}

void LineEditor::showEvent(QShowEvent* event)
{
    Overlay<bool>::showEvent(event);
    // With no child focused, the editor takes the focus itself, so Escape and Enter reach
    // keyPressEvent and the price field stays in its formatted form. A child that already has the
    // focus keeps it.
    if (!focusWidget() || focusWidget() == this)
        setFocus(Qt::OtherFocusReason);
}

QSize LineEditor::sizeHint() const
{
    const QSize natural = Overlay<bool>::sizeHint();
    // The width is fixed; the height gets 40 px of slack up to 720. A natural height of 500 gives
    // 540 and one of 700 gives 720, beyond which the body scrolls while header and footer stay in
    // view.
    return QSize(kMaxWidth, std::min(natural.height() + 40, 720));
}

// ---- actions ----

namespace {

// A snapshot of the working and starting values. The calls run on after the dialog has closed, so
// they must not read anything from the editor.
struct Edits {
    QString lineId;
    qint64 qty;
    qint64 initialQty;
    bool takeaway;
    bool initialTakeaway;
    QString note;
    QString initialNote;
    // Empty when the user may not change prices; applyEdits then leaves the price alone.
    std::optional<double> price;
    double initialPrice;
    double originalAmount;
};

// One call after another, each waiting for the one before.
QCoro::Task<> applyEdits(std::shared_ptr<PosController> controller, Edits edits)
{
    // Only values that differ from the start are sent, so an untouched field does not overwrite
    // the cart's. The controller and the edits are parameters held by the coroutine, which keeps
    // them alive between the steps. An exception from one step ends the coroutine, and the later
    // steps are not made.
    if (edits.qty != edits.initialQty) {
        QCoro::Task<> step = controller->setQty(edits.lineId, edits.qty);
        co_await std::move(step);
    }
    if (edits.takeaway != edits.initialTakeaway) {
        QCoro::Task<> step = controller->setItemTakeaway(edits.lineId, edits.takeaway);
        co_await std::move(step);
    }
    if (edits.note != edits.initialNote) {
        // A cleared note is sent as no value instead of an empty string.
        std::optional<QString> note;
        if (!edits.note.isEmpty())
            note = edits.note;
        QCoro::Task<> step = controller->setItemNote(edits.lineId, note);
        co_await std::move(step);
    }
    if (edits.price && std::abs(*edits.price - edits.initialPrice) >= kSamePrice) {
        // Sent as typed, not cut to the money's decimals; back at the
        // original price the custom price goes.
        std::optional<double> price = edits.price;
        // For a line opened at 10 with an original of 12, entering 12 passes the test above as a
        // change of 2 and is then sent as no price. Entering 11 is sent as 11.
        if (std::abs(*edits.price - edits.originalAmount) < kSamePrice)
            price.reset();
        QCoro::Task<> step = controller->setItemPrice(edits.lineId, price);
        co_await std::move(step);
    }
}

}  // namespace

void LineEditor::save()
{
    if (closing_)
        return;
    // Reached with Enter, as the Save button is disabled when nothing has changed; the key then
    // just closes the dialog.
    if (!isDirty()) {
        close();
        return;
    }
    // Set before anything is sent, so a second Enter or click cannot send the edits twice.
    closing_ = true;
    const bool right = canChangePrice();
    Edits edits{.lineId = lineId(),
                .qty = qty_,
                .initialQty = initialQty_,
                .takeaway = takeaway_,
                .initialTakeaway = initialTakeaway_,
                .note = note_->toPlainText().trimmed(),
                .initialNote = initialNote_,
                .price = right ? std::optional<double>(priceValue_) : std::nullopt,
                .initialPrice = initialPrice_,
                .originalAmount = originalAmount()};
    // The dialog does not wait for the cart calls; all they need has been copied into the edits by
    // now.
    runDetached(applyEdits(container_.notifier(posControllerProvider), std::move(edits)),
                QStringLiteral("line editor save"));
    dismiss();
}

// The close button and Escape both come here. Unsaved edits are dropped without a question, and
// the flag keeps a second call from dismissing again.
void LineEditor::close()
{
    if (closing_)
        return;
    closing_ = true;
    dismiss();
}

void LineEditor::resetPrice()
{
    if (!canChangePrice())
        return;
    // Changes only the working price. The custom price leaves the cart when the edits are saved,
    // where a price equal to the original is sent as none.
    priceValue_ = originalAmount();
    priceOverridden_ = false;
    showPriceText();
    redraw();
}

QCoro::Task<> LineEditor::confirmRemove()
{
    // The work is in a static coroutine because a member coroutine would keep a bare this across
    // its waits; the guarded pointer turns null when the editor is destroyed.
    return runRemove(QPointer<LineEditor>(this));
}

QCoro::Task<> LineEditor::runRemove(QPointer<LineEditor> self)
{
    if (!self || self->closing_)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    QCoro::Task<bool> asking = confirm(*host, {.title = l10n.t(QStringLiteral("Remove item from cart?")),
                                               .message = l10n.t(QStringLiteral("The item will be removed from the current order.")),
                                               .cancel = l10n.t(QStringLiteral("Cancel")),
                                               .confirm = l10n.t(QStringLiteral("Remove")),
                                               .objectName = QStringLiteral("line_editor_remove_confirm"),
                                               .destructive = true});
    const bool yes = co_await std::move(asking);
    // The editor may have closed or been destroyed while the question was open, so both are tested
    // again before it is touched.
    if (!yes || !self || self->closing_)
        co_return;
    // Marks the editor as closing before the removal starts, so a save cannot follow for a line
    // that is on its way out. The removal runs detached, and the dialog closes without waiting for
    // it.
    self->closing_ = true;
    runDetached(self->container_.notifier(posControllerProvider)->removeItem(self->lineId()),
                QStringLiteral("line editor remove"));
    self->dismiss();
}

QCoro::Task<> LineEditor::changeOptions()
{
    return runChangeOptions(QPointer<LineEditor>(this));
}

QCoro::Task<> LineEditor::runChangeOptions(QPointer<LineEditor> self)
{
    if (!self)
        co_return;
    // Product id, product and options are copied before the first wait, so they stay usable
    // whatever happens to the editor or the menu while the picker is open.
    const std::optional<qint64> productId = self->productId();
    const Json product = self->menuProduct();
    const Json options = self->productOptions();
    OverlayHost* host = overlayHostFor(self);
    // Without a product id, a menu entry, options to choose from or a host to show the picker,
    // nothing opens and the line stays as it is.
    if (!productId || !product.is_object() || options.empty() || !host)
        co_return;
    auto* picker = new ModifierPicker(product, options, l10nOf(self));
    QCoro::Task<std::optional<Json>> picking = host->showDialog(picker);
    const std::optional<Json> chosen = co_await std::move(picking);
    // A cancelled picker leaves both line and editor untouched.
    if (!chosen || !self || self->isFinished())
        co_return;
    // The line goes and the product comes back with the editor's quantity
    // and the new values; nothing else of the editor is applied.
    const std::shared_ptr<PosController> controller = self->container_.notifier(posControllerProvider);
    // Read now because the editor may be gone after the next wait.
    const QString lineId = self->lineId();
    const qint64 qty = self->qty_;
    // The removal finishes before the product is added. From here on the editor is not needed: if
    // it closes in between, the product is still added, so the line is not lost halfway.
    QCoro::Task<> removing = controller->removeItem(lineId);
    co_await std::move(removing);
    QCoro::Task<> adding = controller->addItem(*productId, qty, *chosen);
    co_await std::move(adding);
    // Closes only an editor that is still open, since the line it shows no longer exists.
    if (self && !self->isFinished())
        self->dismiss();
}

QCoro::Task<> LineEditor::openKeypad()
{
    return runKeypad(QPointer<LineEditor>(this));
}

QCoro::Task<> LineEditor::runKeypad(QPointer<LineEditor> self)
{
    // The right is checked here too, not only in the event filter, so the keypad stays closed for
    // any caller without it.
    if (!self || !self->canChangePrice())
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    // Leaving the field first reads what was typed there.
    if (self->price_->hasFocus())
        self->setFocus(Qt::OtherFocusReason);
    // The sheet keeps these two formatters for as long as it lives, so they hold a guarded pointer
    // and give an empty text once the editor is gone.
    const QPointer<LineEditor> editor = self;
    auto* sheet = new PriceKeypadSheet(
        self->priceValue_, self->precision(),
        [editor](double amount) { return editor ? editor->moneyText(amount) : QString(); },
        [editor](double amount) { return editor ? editor->plainNumber(amount) : QString(); }, l10nOf(self));
    QCoro::Task<std::optional<double>> typing = host->showSheet(sheet);
    const std::optional<double> typed = co_await std::move(typing);
    // A cancelled sheet keeps the price as it was.
    if (!typed || !self || self->isFinished())
        co_return;
    self->priceValue_ = *typed;
    // The override is worked out before redraw, which reads it to show or hide the original price
    // and the reset button. The new price stays in the editor until it is saved.
    self->recomputeOverride();
    self->showPriceText();
    self->redraw();
}

// Opens the editor on a copy of the line, so later changes to the cart do not alter what is shown.
// Without an overlay host around the context widget nothing happens.
void openLineEditor(state::Container& container, const Json& line, QWidget* context)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        return;
    auto* editor = new LineEditor(container, line, context);
    // The context serves as parent only during construction, where it supplies the language; the
    // editor is then detached before it is handed to the host.
    editor->setParent(nullptr);
    runDetached(host->showDialog(editor, {.dismissible = false}), QStringLiteral("line editor"));
}

}  // namespace tillora
