/*
 * Builds a dialog that picks up to one value for each option of a product. The constructor walks
 * the options once, makes a heading, a badge and chips for each, and keeps the chips in options_.
 * A click on a chip goes to choose(), which writes selection_ and calls redraw(); that sets the
 * chips and the add button from selection_, the one record of what is chosen. The add button ends
 * the dialog with that choice as a JSON object. ModifierChip draws the state it is given and does
 * not change it on a click.
 */
#include "ui/pos/modifier_picker.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/repositories/cloud_values.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// sizeHint() gives this width whatever the content is; only the height shrinks with it.
constexpr int kMaxWidth = 400;
constexpr int kMaxHeight = 580;
constexpr int kChipPadH = 14;
constexpr int kChipPadV = 8;
constexpr int kChipRadius = 10;

// Used with priceFont() by both sizeHint() and paintEvent(), so the text is drawn in the fonts it
// was measured with.
QFont labelFont(const QFont& base)
{
    return TilloraType::text({.size = 14, .weight = 500}).font(base);
}

QFont priceFont(const QFont& base)
{
    return TilloraType::text({.size = 12}).font(base);
}

// "+" and the value's price text: only for a money value above 0 that
// carries its formatted text; a bare number shows nothing.
QString priceLineOf(const Json& value)
{
    const Json& price = jsonMember(value, "price");
    if (!price.is_object())
        return {};
    const Json& amount = jsonMember(price, "amount");
    const Json& formatted = jsonMember(price, "formatted");
    // Amount 1.5 with the text "$1.50" gives "+$1.50"; amount 0 gives nothing, even when it has a
    // text.
    if (!amount.is_number() || amount.get<double>() <= 0 || !formatted.is_string())
        return {};
    return u'+' + fromUtf8(formatted.get<std::string>());
}

QLabel* optionBadge(bool required, const AppLocalizations& l10n)
{
    auto* badge = new QLabel(l10n.t(required ? QStringLiteral("Required") : QStringLiteral("Optional")));
    badge->setObjectName(QStringLiteral("modifier_option_badge"));
    badge->setStyleSheet(required ? QStringLiteral("QLabel { color: #B42A2A; background: #FDE8E8; border-radius: 6px;"
                                                   " padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                                  : QStringLiteral("QLabel { color: #5B5D75; background: #F3F0EA; border-radius: 6px;"
                                                   " padding: 2px 8px; font-size: 11px; font-weight: 600; }"));
    return badge;
}

}  // namespace

// ---- ModifierChip ----

ModifierChip::ModifierChip(const QString& label, const QString& priceLine, QWidget* parent)
    : QAbstractButton(parent), label_(label), priceLine_(priceLine), look_([this](double) { update(); })
{
    setCursor(Qt::PointingHandCursor);
    // The chip can be reached with Tab as well as by a click; paintEvent() draws a ring while it
    // has the focus.
    setFocusPolicy(Qt::StrongFocus);
}

// The flag changes at once and only the look lags behind: isChosen() is already true while look_
// is still on its way from 0 to 1. redraw() calls this for every chip, so the early return keeps
// unchanged chips from starting an animation.
void ModifierChip::setChosen(bool chosen)
{
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    look_.animateTo(chosen ? 1.0 : 0.0, std::chrono::milliseconds(120), Tween::easeInOut());
}

QSize ModifierChip::sizeHint() const
{
    const QFontMetrics label(labelFont(font()));
    const QFontMetrics price(priceFont(font()));
    int width = label.horizontalAdvance(label_);
    int height = label.height();
    if (!priceLine_.isEmpty()) {
        width = std::max(width, price.horizontalAdvance(priceLine_));
        height += price.height();
    }
    // A label 50 wide over a price 60 wide gives 60 + 28 = 88. A label 17 high without a price
    // needs 17 + 16 = 33 and is raised to 40.
    return QSize(width + 2 * kChipPadH, std::max(40, height + 2 * kChipPadV));
}

void ModifierChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // 0 is the plain look and 1 the chosen one. The colours below are mixed from this one value,
    // so ground, border and text change in step.
    const double t = look_.value();
    const QColor fill = colors::mix(Qt::white, colors::color(colors::ink), t);
    const QColor border = colors::mix(colors::color(colors::outline), colors::color(colors::ink), t);
    const QColor text = colors::mix(colors::color(colors::ink), Qt::white, t);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A pen is centred on its path, so half a pixel of inset keeps the 1 px border wholly inside
    // the widget. The 2 px focus ring needs a whole pixel for the same reason.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
    if (hasFocus()) {
        painter.setPen(QPen(colors::color(colors::primary), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kChipRadius, kChipRadius);
    }

    const QFont labelF = labelFont(font());
    const QFont priceF = priceFont(font());
    const int labelHeight = QFontMetrics(labelF).height();
    const int priceHeight = priceLine_.isEmpty() ? 0 : QFontMetrics(priceF).height();
    // Centres label and price as one block: with a height of 48 and lines of 17 and 15, the block
    // starts at (48 - 32) / 2 = 8. Without a price the label alone is centred.
    const int top = (height() - labelHeight - priceHeight) / 2;
    painter.setFont(labelF);
    painter.setPen(text);
    painter.drawText(QRect(0, top, width(), labelHeight), Qt::AlignCenter, label_);
    if (!priceLine_.isEmpty()) {
        QColor priceColor = colors::mix(colors::color(colors::muted), Qt::white, t);
        // The price stays quieter than the label on the dark ground: its opacity falls from 1.0 to
        // 0.7 as the chip becomes chosen.
        priceColor.setAlphaF(float(1.0 - 0.3 * t));
        painter.setFont(priceF);
        painter.setPen(priceColor);
        // Money reads left to right in either language.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QRect(0, top + labelHeight, width(), priceHeight), Qt::AlignCenter, priceLine_);
    }
}

// ---- ModifierPicker ----

ModifierPicker::ModifierPicker(const Json& product, const Json& options, const AppLocalizations& l10n,
                               QWidget* parent)
    : Overlay<Json>(parent), add_(new QPushButton), cancel_(new QPushButton), close_(nullptr)
{
    setObjectName(QStringLiteral("modifier_picker"));
    title_ = l10n.name(jsonText(jsonMember(product, "name")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 12, 10);
    auto* title = new QLabel(title_);
    title->setObjectName(QStringLiteral("modifier_picker_title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    TilloraType::brand(20, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title);
    header->addWidget(title, 1);
    close_ = makeDialogCloseButton(*this, QStringLiteral("modifier_picker_close"));
    close_->setToolTip(l10n.t(QStringLiteral("Close")));
    header->addWidget(close_);
    layout->addLayout(header);
    layout->addWidget(makeDivider());

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("modifier_picker_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(0);
    // Anything but an array counts as no options, which leaves an empty body between header and
    // footer.
    const Json list = options.is_array() ? options : Json::array();
    for (const Json& option : list) {
        if (!option.is_object())
            continue;
        Option entry;
        entry.id = plainText(jsonMember(option, "id"));
        // Only a JSON true makes the option required; the text "true" does not.
        entry.required = jsonMember(option, "is_required") == Json(true);
        // The gap goes between options: the first one finds options_ still empty, because an entry
        // is added at the end of its round.
        if (!options_.empty())
            column->addSpacing(20);

        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        auto* name = new QLabel(l10n.name(jsonText(jsonMember(option, "name"))));
        name->setObjectName(QStringLiteral("modifier_option_name"));
        name->setTextFormat(Qt::PlainText);
        TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(name);
        heading->addWidget(name);
        QLabel* badge = optionBadge(entry.required, l10n);
        // Added in the same round as the option itself, so badges_ and options_ keep the same
        // order.
        badges_ << badge->text();
        heading->addWidget(badge);
        heading->addStretch(1);
        column->addLayout(heading);
        column->addSpacing(10);

        auto* chips = new QWidget;
        auto* flow = new FlowLayout(chips, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        const Json& values = jsonMember(option, "values");
        for (const Json& value : values.is_array() ? values : Json::array()) {
            // A value is chosen by its whole-number id: one without can't be.
            const std::optional<qint64> valueId = cloudNumberTruncated(&jsonMember(value, "id"));
            if (!valueId)
                continue;
            auto* chip = new ModifierChip(l10n.name(jsonText(jsonMember(value, "label"))), priceLineOf(value));
            chip->setObjectName(QStringLiteral("modifier_chip_%1_%2").arg(entry.id).arg(*valueId));
            // The ids are captured as copies, because entry is moved into options_ at the end of
            // the round and value belongs to the loop.
            connect(chip, &QAbstractButton::clicked, this,
                    [this, optionId = entry.id, id = *valueId] { choose(optionId, id); });
            flow->addWidget(chip);
            entry.chips.emplace_back(*valueId, chip);
        }
        column->addWidget(chips);
        options_.push_back(std::move(entry));
    }
    column->addStretch(1);
    // Measured once, after the last option is in the column. sizeHint() works from this figure and
    // does not measure again.
    bodyHeight_ = column->sizeHint().height();

    QScrollArea* scroll = makeBodyScroll(body, QStringLiteral("modifier_picker_scroll"));
    // The scroll area takes the height that is left, so header and footer stay in view when the
    // body is too tall.
    layout->addWidget(scroll, 1);
    layout->addWidget(makeDivider());

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 10, 16, 12);
    cancel_->setObjectName(QStringLiteral("modifier_picker_cancel"));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("tone", QStringLiteral("muted"));
    cancel_->setCursor(Qt::PointingHandCursor);
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    footer->addWidget(cancel_);
    footer->addStretch(1);
    add_->setObjectName(QStringLiteral("modifier_picker_add"));
    add_->setText(l10n.t(QStringLiteral("Add to order")));
    add_->setIcon(glyphIcon(glyphs::addShoppingCart, Qt::white));
    add_->setIconSize(QSize(20, 20));
    add_->setCursor(Qt::PointingHandCursor);
    connect(add_, &QPushButton::clicked, this, [this] {
        // Checked here as well as through the button's enabled state, so the dialog can't end with
        // a required option unanswered.
        if (!isComplete())
            return;
        // The choice in the options' order, as a new map.
        Json chosen = Json::object();
        // Walks the options rather than selection_, so an id that choose() was given for no shown
        // option stays out of the result. An option without a choice gets no key; with no choices
        // at all the result is an empty object, not the "nothing" of a cancel.
        for (const Option& option : options_) {
            if (const auto found = selection_.find(option.id); found != selection_.end())
                chosen[toUtf8(option.id)] = found->second;
        }
        accept(std::move(chosen));
    });
    footer->addWidget(add_);
    layout->addLayout(footer);
    // Sets the add button's first state: it starts enabled when no option is required.
    redraw();
}

// An optional option never holds this back, and with no options at all it is true.
bool ModifierPicker::isComplete() const
{
    return std::all_of(options_.begin(), options_.end(),
                       [this](const Option& option) { return !option.required || selection_.contains(option.id); });
}

void ModifierPicker::choose(const QString& optionId, qint64 valueId)
{
    selection_[optionId] = valueId;
    redraw();
}

QString ModifierPicker::title() const
{
    return title_;
}

// If an option id is repeated, the search goes on through the later options and the first chip
// with the value id is returned.
ModifierChip* ModifierPicker::chip(const QString& optionId, qint64 valueId) const
{
    for (const Option& option : options_) {
        if (option.id != optionId)
            continue;
        for (const auto& [id, chip] : option.chips) {
            if (id == valueId)
                return chip;
        }
    }
    return nullptr;
}

QStringList ModifierPicker::badges() const
{
    return badges_;
}

// Going from value 5 to value 7 turns chip 5 off and chip 7 on in the same pass, which is what
// keeps an option to one chosen value. An option missing from selection_ has all its chips off.
void ModifierPicker::redraw()
{
    for (Option& option : options_) {
        const auto found = selection_.find(option.id);
        for (auto& [id, chip] : option.chips)
            chip->setChosen(found != selection_.end() && found->second == id);
    }
    add_->setEnabled(isComplete());
}

QSize ModifierPicker::sizeHint() const
{
    // Header and footer with their dividers, around the body as tall as it
    // asks; the whole at most 400 × 580.
    const int chrome = 64 + 1 + 1 + 66;
    // The fixed parts come to 132: a body of 300 gives 432, while a body of 500 would give 632 and
    // is held at 580, where it scrolls.
    return QSize(kMaxWidth, std::min(kMaxHeight, chrome + bodyHeight_));
}

}  // namespace tillora
