/*
 * Builds the cash movement form and turns what is entered into one movement for whoever opened the
 * dialog. The configuration supplies the directions once and the reasons again at each change of
 * direction. Choosing, typing and the busy state all lead to one redraw, which derives colours,
 * the error and the enabled states from the fields, so that handlers only change state and call
 * it. Submitting locks the form, asks a second question when money goes out, and then closes the
 * dialog with the result.
 */
#include "ui/pos/cash_movement_dialog.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "ui/app_keys.h"
#include "ui/formatting.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The two colours stand in for a direction that has none of its own. The red also colours the
// amount in the cash-out question, whatever the configuration says.
constexpr QRgb kInGreen = 0xFF178252;
constexpr QRgb kOutRed = 0xFFD03B3B;
constexpr int kMinWidth = 280;
constexpr int kMaxWidth = 440;
constexpr int kSide = 22;
constexpr int kChipHeight = 36;

// A colour only as "#" and six hex digits (or eight, alpha first).
std::optional<QColor> choiceColor(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    QString digits = fromUtf8(value.get<std::string>()).trimmed();
    if (!digits.startsWith(QLatin1Char('#')))
        return std::nullopt;
    digits.remove(0, 1);
    // "#178252" leaves six digits and passes; "#fff" leaves three and counts as no colour, so the
    // caller's own default applies.
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    return hexColor(value);
}

// Keeps the configuration's order. Anything but an array gives an empty list, and an entry that is
// not an object is skipped, so that one bad entry does not cost the others.
std::vector<CashChoice> choicesOf(const Json& list)
{
    std::vector<CashChoice> choices;
    if (!list.is_array())
        return choices;
    for (const Json& entry : list) {
        if (!entry.is_object())
            continue;
        const QString id = jsonText(jsonMember(entry, "id"));
        const Json& name = jsonMember(entry, "name");
        // A null name falls back to the id, so that the choice still has something to show.
        choices.push_back({id, name.is_null() ? id : jsonText(name), choiceColor(jsonMember(entry, "color"))});
    }
    return choices;
}

// The caller sets the text. A required label reads it as rich text, so it has to come from
// requiredText, which escapes it; the other labels show it literally.
QLabel* sectionLabel(bool required)
{
    auto* label = new QLabel;
    label->setTextFormat(required ? Qt::RichText : Qt::PlainText);
    TilloraType::brand(14, {.color = colors::color(colors::ink), .weight = 600}).applyTo(label);
    return label;
}

// "Amount *", the star in red; the label's own text never read as markup.
QString requiredText(const QString& text)
{
    return text.toHtmlEscaped() + QStringLiteral("<span style=\"color:%1\"> *</span>").arg(colors::color(colors::error).name());
}

// alpha runs from 0 to 1 and replaces the colour's own instead of scaling it: a half-transparent
// colour tinted at 0.10 ends at 0.10, not 0.05.
QColor tinted(const QColor& color, double alpha)
{
    QColor tint = color;
    tint.setAlphaF(float(alpha));
    return tint;
}

}  // namespace

// Never empty: the dialog takes the front entry as its first selection without asking. The
// built-in pair carries no colours, which leaves the choice to cashDirectionColor.
std::vector<CashChoice> cashDirections(const Json& configuration)
{
    std::vector<CashChoice> directions = choicesOf(jsonMember(configuration, "directions"));
    if (directions.empty()) {
        directions = {{QStringLiteral("out"), QStringLiteral("Cash Out"), std::nullopt},
                      {QStringLiteral("in"), QStringLiteral("Cash In"), std::nullopt}};
    }
    return directions;
}

// The reasons are an object keyed by direction id, with a list of choices under each key. Any
// other shape gives no reasons, and without a reason the form cannot be submitted.
std::vector<CashChoice> cashReasons(const Json& configuration, const QString& directionId)
{
    const Json& reasons = jsonMember(configuration, "reasons");
    if (!reasons.is_object())
        return {};
    // The temporary string behind the key lives until the end of this expression, long enough for
    // the lookup; the pointer must not be kept.
    return choicesOf(jsonMember(reasons, directionId.toStdString().c_str()));
}

// A configured colour wins. Otherwise "in" is green and any other id is red, including one that
// only the configuration knows.
QColor cashDirectionColor(const CashChoice& direction)
{
    if (direction.color)
        return *direction.color;
    return colors::color(direction.id == QLatin1String("in") ? kInGreen : kOutRed);
}

std::optional<double> cashAmountOf(const QString& text)
{
    // Digits with at most one ".", an optional sign: no comma, no grouping,
    // no "inf" that would read as a number.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    // Spaces around the number are forgiven: " 12.50 " reads as 12.5. "5." and ".5" pass the
    // pattern too, while ".", "1,000" and "1e3" do not.
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The pattern sets no limit on length: several hundred digits match it and still overflow a
    // double, so the range is tested separately.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives the message in English, which redraw translates. An empty field is no error, so that a
// newly opened form does not complain; isValid still keeps the submit button off.
std::optional<QString> cashAmountError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> amount = cashAmountOf(text);
    if (!amount)
        return QStringLiteral("Enter a valid amount.");
    // "0.5" and "-5" are readable numbers and stop here, while "1" passes. isValid tests the same
    // bound, so the two have to change together.
    if (*amount < 1)
        return QStringLiteral("The amount must be at least 1.");
    return std::nullopt;
}

// ---- CashDirectionCard ----

CashDirectionCard::CashDirectionCard(const CashChoice& direction, const AppLocalizations& l10n, QWidget* parent)
    : QAbstractButton(parent), direction_(direction), color_(cashDirectionColor(direction)), mark_(new QLabel),
      name_(new QLabel), line_(new QLabel)
{
    setObjectName(QStringLiteral("cash_direction_") + direction.id);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    // The arrow takes the drawer's view: down for money put in, up for money taken out. A
    // direction with another id gets the two-way arrow and, further down, no second line.
    const char16_t arrow = direction.id == QLatin1String("in")    ? glyphs::arrowDownward
                           : direction.id == QLatin1String("out") ? glyphs::arrowUpward
                                                                  : glyphs::swapVert;
    top->addWidget(glyphLabel(arrow, 22, color_));
    top->addStretch(1);
    mark_->setFixedSize(20, 20);
    top->addWidget(mark_);
    column->addLayout(top);
    // The name comes from the configuration, so it is shown literally and not searched for markup.
    name_->setTextFormat(Qt::PlainText);
    name_->setText(l10n.t(direction.name));
    TilloraType::brand(15, {.color = colors::color(colors::ink), .weight = 600}).applyTo(name_);
    column->addWidget(name_);
    line_->setTextFormat(Qt::PlainText);
    if (direction.id == QLatin1String("in"))
        line_->setText(l10n.t(QStringLiteral("Into the drawer")));
    else if (direction.id == QLatin1String("out"))
        line_->setText(l10n.t(QStringLiteral("Out of the drawer")));
    line_->setVisible(!line_->text().isEmpty());
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(line_);
    column->addWidget(line_);
    column->addStretch(1);
    // The labels lie over the button, so mouse events pass through them to it. This has to follow
    // the layout calls: they make the labels children of the card, and findChildren sees nothing
    // before that.
    for (QWidget* part : findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(name_->text());
    setSelected(false);
}

QString CashDirectionCard::nameText() const
{
    return name_->text();
}

QString CashDirectionCard::lineText() const
{
    return line_->text();
}

// Has no early return for an unchanged state, because the constructor counts on its call to draw
// the first mark.
void CashDirectionCard::setSelected(bool selected)
{
    selected_ = selected;
    mark_->setPixmap(glyphIcon(selected ? glyphs::checkCircle : glyphs::radioButtonUnchecked,
                               selected ? color_ : colors::color(colors::unselectedControl))
                         .pixmap(20, 20));
    update();
}

// The height follows the text but stays at 88 or more, so a card without a second line does not
// shrink. The width is a starting point: the Expanding policy lets the dialog's row share out what
// it has.
QSize CashDirectionCard::sizeHint() const
{
    return {120, std::max(88, layout()->sizeHint().height())};
}

void CashDirectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades the border and fill painted here; the labels are widgets of their own and paint
    // themselves.
    if (!isEnabled())
        painter.setOpacity(0.55);
    const double border = selected_ ? 2.0 : 1.0;
    // A pen is centred on its path, so the box moves in by half the border. At 2 pixels that is 1
    // on each side, and the outer half is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(selected_ ? color_ : colors::color(colors::outlineVariant), border));
    painter.setBrush(selected_ ? tinted(color_, 0.10) : QColor(Qt::white));
    painter.drawRoundedRect(box, 12, 12);
}

// ---- CashReasonChip ----

CashReasonChip::CashReasonChip(const CashChoice& reason, QColor color, QWidget* parent)
    : QAbstractButton(parent), reason_(reason), color_(color)
{
    setObjectName(QStringLiteral("cash_reason_") + reason.id);
    setCursor(Qt::PointingHandCursor);
    setText(reason.name);
    setAccessibleName(reason.name);
}

// A selected chip has bolder text and a check, so its width changes and the flow layout must be
// told. Equal states return early, since redraw calls this on every keystroke in the amount.
void CashReasonChip::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    updateGeometry();
    update();
}

// Shared by sizeHint and paintEvent, so that the bold text of a selected chip is measured with the
// font it is painted in.
QFont CashReasonChip::chipFont() const
{
    return TilloraType::text({.size = 14, .weight = selected_ ? 700 : 500}).font(font());
}

QSize CashReasonChip::sizeHint() const
{
    // 28 is the 14-pixel padding on both sides, and 22 is the 18-pixel check with a gap of 4. A
    // label 60 pixels wide asks for 88, or for 110 with the check.
    const int label = QFontMetrics(chipFont()).horizontalAdvance(text());
    return {label + 28 + (selected_ ? 22 : 0), kChipHeight};
}

void CashReasonChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.55);
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(selected_ ? color_ : tinted(color_, 0.45), selected_ ? 1.5 : 1.0));
    painter.setBrush(selected_ ? tinted(color_, 0.14) : QColor(Qt::white));
    // A radius of half the height makes the ends full half circles.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    QRect content = rect().adjusted(14, 0, -14, 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (selected_) {
        // QRect::right() is the last pixel inside, so in right-to-left the 18-pixel icon starts 17
        // before it and ends exactly on the content's edge.
        const QRect icon(rtl ? content.right() - 17 : content.left(), (height() - 18) / 2, 18, 18);
        glyphIcon(glyphs::check, color_).paint(&painter, icon);
        // The text gives up the 22 pixels on the check's side and is centred in the rest, so the
        // two do not overlap.
        content.adjust(rtl ? 0 : 22, 0, rtl ? -22 : 0, 0);
    }
    painter.setFont(chipFont());
    painter.setPen(selected_ ? color_ : colors::color(colors::ink));
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, text());
}

// ---- CashMovementDialog ----

CashMovementDialog::CashMovementDialog(const Json& configuration, const AppLocalizations& l10n, QWidget* parent)
    : Overlay<CashMovement>(parent),
      configuration_(configuration),
      l10n_(l10n),
      directions_(cashDirections(configuration)),
      scroll_(nullptr),
      body_(new QWidget),
      wallet_(new QLabel),
      chipBox_(new QWidget),
      chipFlow_(nullptr),
      noReasons_(new QLabel),
      prefix_(nullptr),
      amount_(new QLineEdit),
      amountError_(new QLabel),
      reference_(new QLineEdit),
      notes_(new QPlainTextEdit),
      cancel_(new QPushButton),
      submit_(new BusyButton(glyphs::check))
{
    setObjectName(QStringLiteral("cash_movement_dialog"));
    const Json& currency = jsonMember(configuration, "currency");
    currency_ = jsonText(currency);
    // Starts on "out" when the configuration has it, otherwise on the first direction. The first
    // reasons and the accent colour depend on this, so it is settled before showReasons and redraw
    // run at the end.
    direction_ = directions_.front().id;
    for (const CashChoice& direction : directions_) {
        if (direction.id == QLatin1String("out"))
            direction_ = direction.id;
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(kSide, 22, kSide, 8);
    column->setSpacing(8);

    // 1. Title.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    wallet_->setObjectName(QStringLiteral("cash_movement_wallet"));
    wallet_->setFixedSize(28, 28);
    titleRow->addWidget(wallet_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(l10n.t(QStringLiteral("Cash Flow Management")));
    title->setObjectName(QStringLiteral("cash_movement_title"));
    title->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    titles->addWidget(title);
    auto* subtitle = new QLabel(l10n.t(QStringLiteral("Record money moving in or out of the drawer.")));
    subtitle->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(subtitle);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    column->addLayout(titleRow);
    column->addSpacing(10);

    // 2. Directions, one row of equal cards.
    auto* directionLabel = sectionLabel(false);
    directionLabel->setText(l10n.t(QStringLiteral("Direction")));
    column->addWidget(directionLabel);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    for (const CashChoice& direction : directions_) {
        auto* card = new CashDirectionCard(direction, l10n);
        // The id is captured by value: the loop's reference would not outlast the constructor's
        // loop in a form the handler could rely on.
        connect(card, &QAbstractButton::clicked, this, [this, id = direction.id] { selectDirection(id); });
        cards->addWidget(card, 1);
        cards_.push_back(card);
    }
    column->addLayout(cards);
    column->addSpacing(10);

    // 3. Reasons of the chosen direction.
    auto* reasonLabel = sectionLabel(true);
    reasonLabel->setText(requiredText(l10n.t(QStringLiteral("Reason"))));
    column->addWidget(reasonLabel);
    noReasons_->setObjectName(QStringLiteral("cash_movement_no_reasons"));
    noReasons_->setText(l10n.t(QStringLiteral("No reasons available for this direction.")));
    noReasons_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(noReasons_);
    column->addWidget(noReasons_);
    chipBox_->setObjectName(QStringLiteral("cash_movement_reasons"));
    chipFlow_ = new FlowLayout(chipBox_, 8);
    column->addWidget(chipBox_);
    column->addSpacing(10);

    // 4. The amount, in the accent colour, the currency before it.
    auto* amountLabel = sectionLabel(true);
    amountLabel->setText(requiredText(l10n.t(QStringLiteral("Amount"))));
    column->addWidget(amountLabel);
    amount_->setObjectName(QStringLiteral("cash_movement_amount"));
    amount_->setPlaceholderText(QStringLiteral("0"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Amounts read left to right in either language.
    amount_->setLayoutDirection(Qt::LeftToRight);
    amount_->setAccessibleName(l10n.t(QStringLiteral("Amount")));
    TilloraType::brand(18, {.weight = 600}).applyTo(amount_);
    if (!currency_.isEmpty()) {
        // The currency is a label laid over the field, not part of its text, so amount_->text()
        // holds just what was typed and cashAmountOf has no currency to strip.
        prefix_ = new QLabel(currency_ + u' ', amount_);
        prefix_->setObjectName(QStringLiteral("cash_movement_currency"));
        prefix_->setTextFormat(Qt::PlainText);
        prefix_->setAttribute(Qt::WA_TransparentForMouseEvents);
        TilloraType::brand(18, {.color = colors::color(colors::muted), .weight = 500}).applyTo(prefix_);
        prefix_->adjustSize();
        // The margin keeps the digits clear of the label. It needs the label's final width, so
        // adjustSize comes first.
        amount_->setTextMargins(prefix_->width(), 0, 0, 0);
        // The field has no final height yet, so eventFilter centres the label when the field is
        // shown or resized.
        amount_->installEventFilter(this);
    }
    connect(amount_, &QLineEdit::textChanged, this, [this] { redraw(); });
    column->addWidget(amount_);
    amountError_->setObjectName(QStringLiteral("cash_movement_amount_error"));
    amountError_->setTextFormat(Qt::PlainText);
    amountError_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::error), .size = 13}).applyTo(amountError_);
    amountError_->hide();
    column->addWidget(amountError_);
    column->addSpacing(10);

    // 5. Optional details.
    auto* detailsLabel = sectionLabel(false);
    detailsLabel->setText(l10n.t(QStringLiteral("Optional details")));
    column->addWidget(detailsLabel);
    reference_->setObjectName(QStringLiteral("cash_movement_reference"));
    reference_->setPlaceholderText(l10n.t(QStringLiteral("Reference (optional)")));
    reference_->setAccessibleName(reference_->placeholderText());
    column->addWidget(reference_);
    notes_->setObjectName(QStringLiteral("cash_movement_notes"));
    notes_->setPlaceholderText(l10n.t(QStringLiteral("Notes (optional)")));
    notes_->setAccessibleName(notes_->placeholderText());
    // Tab moves on to the next field, as in the single-line ones, instead of being typed into the
    // notes.
    notes_->setTabChangesFocus(true);
    // The hint and the notes start at the reading side, as the other fields.
    QTextOption reading = notes_->document()->defaultTextOption();
    reading.setTextDirection(l10n.direction());
    notes_->document()->setDefaultTextOption(reading);
    // Two lines to start with, growing to three, then it scrolls.
    const auto fitNotes = [this] {
        // A plain text document reports its height in lines, not pixels, so this is a line count,
        // wrapped lines included: 1 is raised to 2, and 5 is cut to 3.
        const int lines = std::clamp(int(notes_->document()->size().height()), 2, 3);
        const int lineHeight = QFontMetrics(notes_->font()).lineSpacing();
        // Adds the space around the lines to their height. With a line spacing of 20 and a
        // document margin of 4, two lines come to 40 + 16 + 4 + 8 = 68.
        notes_->setFixedHeight(lines * lineHeight + 2 * 8 + 2 * 2 + int(notes_->document()->documentMargin() * 2));
    };
    connect(notes_->document(), &QTextDocument::contentsChanged, this, fitNotes);
    fitNotes();
    column->addWidget(notes_);
    column->addStretch(1);

    // Only the body scrolls; the buttons are added to the outer layout after it and stay in view
    // however long the reasons get.
    scroll_ = makeBodyScroll(body_, QStringLiteral("cash_movement_scroll"));
    outer->addWidget(scroll_, 1);

    // 6. The buttons, below the scrolling content.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(kSide, 10, kSide, 18);
    actions->setSpacing(10);
    actions->addStretch(1);
    cancel_->setObjectName(QStringLiteral("cash_movement_cancel"));
    cancel_->setText(l10n.t(QStringLiteral("Cancel")));
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("tone", QStringLiteral("ink"));
    cancel_->setCursor(Qt::PointingHandCursor);
    connect(cancel_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    actions->addWidget(cancel_);
    submit_->setObjectName(QStringLiteral("cash_movement_submit"));
    submit_->setLabel(l10n.t(QStringLiteral("Submit")));
    // The button's own hint knows nothing of the label it lays out, and the
    // theme's sheet sets the least width: the sheet's width (inside the
    // 20-pixel padding) is the one that holds.
    submit_->setStyleSheet(QStringLiteral("QPushButton { min-width: %1px; }")
                               .arg(std::max(92, submit_->layout()->sizeHint().width() - 40)));
    submit_->setCursor(Qt::PointingHandCursor);
    // A click handler cannot wait for a coroutine, so the task runs detached and may outlast the
    // dialog; submit therefore hands on a guarded pointer.
    connect(submit_, &QPushButton::clicked, this,
            [this] { runDetached(submit(), QStringLiteral("cash movement submit")); });
    actions->addWidget(submit_);
    outer->addLayout(actions);

    // showReasons comes first because redraw works on the chips it makes. redraw then turns the
    // submit button off, as no reason is chosen yet.
    showReasons();
    redraw();
}

// An unreadable amount counts as 0 and so fails the same bound as one that is too small. redraw
// uses this for the submit button, and runSubmit asks again before it acts.
bool CashMovementDialog::isValid() const
{
    return reason_.has_value() && cashAmountOf(amount_->text()).value_or(0.0) >= 1;
}

QColor CashMovementDialog::accentColor() const
{
    for (const CashChoice& direction : directions_) {
        if (direction.id == direction_)
            return cashDirectionColor(direction);
    }
    // Reached when direction_ matches none of the directions: selectDirection takes any id it is
    // given.
    return colors::color(kOutRed);
}

// isVisibleTo asks whether the error would show if the dialog did, so this also answers before the
// dialog is on screen.
QString CashMovementDialog::amountErrorText() const
{
    return amountError_->isVisibleTo(this) ? amountError_->text() : QString();
}

void CashMovementDialog::selectDirection(const QString& id)
{
    // The cash-out question shows values from the form, and the result is read after the answer. A
    // change in between would record something other than what was confirmed.
    if (submitting_)
        return;
    direction_ = id;
    // A reason belongs to its direction, so the old one is dropped and the submit button goes off
    // until another is picked.
    reason_.reset();
    showReasons();
    redraw();
}

void CashMovementDialog::selectReason(const QString& id)
{
    if (submitting_)
        return;
    reason_ = id;
    redraw();
}

// Rebuilds the chips for the current direction. The new ones start unselected and enabled, so a
// redraw has to follow, as in both callers' sequences.
void CashMovementDialog::showReasons()
{
    for (CashReasonChip* chip : chips_) {
        chipFlow_->removeWidget(chip);
        // The chip leaves the flow at once, but is destroyed when control returns to the event
        // loop, so no event still being handled meets a deleted widget.
        chip->deleteLater();
    }
    chips_.clear();
    const QColor accent = accentColor();
    for (const CashChoice& reason : cashReasons(configuration_, direction_)) {
        // A reason's own colour goes before the accent. It is fixed when the chip is made, which
        // is enough because a new direction makes new chips.
        auto* chip = new CashReasonChip(reason, reason.color.value_or(accent), chipBox_);
        connect(chip, &QAbstractButton::clicked, this, [this, id = reason.id] { selectReason(id); });
        chipFlow_->addWidget(chip);
        chips_.push_back(chip);
    }
    // Either the chips or the sentence in their place is shown, so an empty chip box takes no
    // room.
    noReasons_->setVisible(chips_.empty());
    chipBox_->setVisible(!chips_.empty());
}

// Brings the widgets in line with direction_, reason_, submitting_ and the amount's text. It must
// not set that text: textChanged calls this method, and a change from here would call it again.
void CashMovementDialog::redraw()
{
    const QColor accent = accentColor();
    wallet_->setPixmap(glyphIcon(glyphs::accountBalanceWallet, accent).pixmap(28, 28));
    for (CashDirectionCard* card : cards_) {
        card->setSelected(card->direction().id == direction_);
        card->setEnabled(!submitting_);
    }
    for (CashReasonChip* chip : chips_) {
        chip->setSelected(reason_ && chip->reason().id == *reason_);
        chip->setEnabled(!submitting_);
    }
    const std::optional<QString> error = cashAmountError(amount_->text());
    amountError_->setText(error ? l10n_.t(*error) : QString());
    amountError_->setVisible(error.has_value());
    // A style sheet does not react to a changed property by itself, hence the unpolish and polish
    // below; without them the border could stay as it was.
    amount_->setProperty("error", error.has_value());
    const QString sheet = QStringLiteral("QLineEdit { color: %1; }").arg(accent.name());
    // The accent changes with the direction, while this runs on every keystroke, so an equal sheet
    // is not set again.
    if (amount_->styleSheet() != sheet)
        amount_->setStyleSheet(sheet);
    // The error border follows the property.
    amount_->style()->unpolish(amount_);
    amount_->style()->polish(amount_);
    for (QWidget* field : std::initializer_list<QWidget*>{amount_, reference_, notes_})
        field->setEnabled(!submitting_);
    cancel_->setEnabled(!submitting_);
    submit_->setBusy(submitting_);
    // Set on each redraw, so the button goes off again as soon as the amount stops being valid.
    submit_->setEnabled(isValid() && !submitting_);
    refit();
}

void CashMovementDialog::refit()
{
    // A shown error or another direction's reasons change the height the
    // host gives the dialog: the host places it again on this request.
    if (QLayout* outer = layout())
        outer->invalidate();
}

// The flag is changed nowhere else, which keeps it and the enabled states together. Whoever gives
// up on a submission has to come back here with false, or the form stays locked.
void CashMovementDialog::setSubmitting(bool submitting)
{
    submitting_ = submitting;
    redraw();
}

// Meant for a form that passed isValid; otherwise the amount comes out as 0 and the reason as an
// empty text. The amount carries no direction: taking out 50 gives 50 with "out", not -50.
CashMovement CashMovementDialog::result() const
{
    // " A12 " becomes "A12", and a field holding nothing but spaces counts as not filled in.
    const auto optional = [](const QString& text) -> std::optional<QString> {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    };
    return {cashAmountOf(amount_->text()).value_or(0.0), direction_, optional(notes_->toPlainText()),
            reason_.value_or(QString()), optional(reference_->text())};
}

QCoro::Task<> CashMovementDialog::submit()
{
    // The coroutine gets a guarded pointer instead of relying on this: the pointer turns null when
    // the dialog is deleted, and that can be tested after a wait.
    return runSubmit(QPointer<CashMovementDialog>(this));
}

QCoro::Task<> CashMovementDialog::runSubmit(QPointer<CashMovementDialog> self)
{
    // The conditions are tested here and not left to the button. A second call while the question
    // is open stops at submitting_, so one form cannot ask twice.
    if (!self || self->isFinished() || self->submitting_ || !self->isValid())
        co_return;
    // Locks the form before the question is built, so that the amount and reason it shows are
    // still those in the fields when the answer comes.
    self->setSubmitting(true);
    if (self->direction_ == QLatin1String("out")) {
        OverlayHost* host = overlayHostFor(self);
        if (!host) {
            // Without a host the question cannot be asked, and cash does not go out unconfirmed:
            // the form opens again and nothing is returned.
            self->setSubmitting(false);
            co_return;
        }
        // Refers to a member of the dialog, so it is used before the wait and not after it, when
        // the dialog may be gone.
        const AppLocalizations& l10n = self->l10n_;
        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(4);
        // Amounts and reason names may be Latin in an Arabic question: they
        // stand at the reading side all the same.
        const Qt::Alignment side = (l10n.isRtl() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        // Shows the amount as typed, not as parsed: "12.50" stays "12.50" and does not turn into
        // 12.5.
        auto* amount = new QLabel((self->currency_.isEmpty() ? QString() : self->currency_ + u' ') +
                                  self->amount_->text().trimmed());
        amount->setAlignment(side);
        amount->setObjectName(QStringLiteral("cash_out_amount"));
        amount->setTextFormat(Qt::PlainText);
        TilloraType::brand(30, {.color = colors::color(kOutRed), .weight = 700}).applyTo(amount);
        lines->addWidget(amount);
        // reason_ holds just the id, so the name is looked up again. The first match is taken, and
        // with no match the question goes without a reason line.
        for (const CashChoice& reason : cashReasons(self->configuration_, self->direction_)) {
            if (reason.id != self->reason_)
                continue;
            auto* name = new QLabel(reason.name);
            name->setObjectName(QStringLiteral("cash_out_reason"));
            name->setAlignment(side);
            name->setTextFormat(Qt::PlainText);
            TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(name);
            lines->addWidget(name);
            break;
        }
        auto* question = new ConfirmDialog({.title = l10n.t(QStringLiteral("Take this cash out of the drawer?")),
                                            .message = QString(),
                                            .cancel = l10n.t(QStringLiteral("Cancel")),
                                            .confirm = l10n.t(QStringLiteral("Confirm cash out")),
                                            .objectName = QStringLiteral("cash_out_confirm"),
                                            .destructive = true});
        question->setBody(body);
        QCoro::Task<std::optional<bool>> asking = host->showDialog(question);
        const std::optional<bool> answer = co_await std::move(asking);
        // The dialog may have been deleted while the question was open, so this comes before any
        // further use of self.
        if (!self)
            co_return;
        // Closing the question without an answer counts as a refusal. The form unlocks with its
        // entries kept, so they can be corrected and submitted again.
        if (!answer.value_or(false)) {
            self->setSubmitting(false);
            co_return;
        }
    }
    // Directions other than "out" arrive here straight away. After a question the dialog may have
    // been closed in the meantime, and then it must not be accepted as well.
    if (self->isFinished())
        co_return;
    self->accept(self->result());
}

// Watches the amount field, and only when there is a currency. The event is passed on in either
// case, so the field still does its own resizing. In a field 40 high, a label of 24 sits 8 from
// the top.
bool CashMovementDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The currency sits inside the field, before the digits.
    if (watched == amount_ && prefix_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        prefix_->move(13, (amount_->height() - prefix_->height()) / 2);
    return Overlay<CashMovement>::eventFilter(watched, event);
}

QSize CashMovementDialog::sizeHint() const
{
    const QWidget* top = window();
    // With no surrounding window to measure, it assumes one just wide enough for the full width:
    // 440 + 64, less the 64 below, is 440.
    const int windowWidth = top && top != this ? top->width() : kMaxWidth + 64;
    // A window 1000 wide gives 440, one of 400 gives 336, and one of 300 gives 236, which is
    // raised to 280.
    const int width = std::clamp(windowWidth - 64, kMinWidth, kMaxWidth);
    QLayout* column = body_->layout();
    // Wrapped labels and chips need more lines as the width shrinks, so the body is asked for its
    // height at the width just chosen.
    const int bodyHeight = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
    // The 10 and 18 repeat the margins the constructor sets above and below the buttons, with 52
    // left for the row itself; a change there has to be made here too.
    return {width, bodyHeight + 10 + 52 + 18};
}

}  // namespace tillora
