/*
 * Draws one cart line from its JSON and turns taps and swipes into calls on the register's
 * controller. setLine stores the line and redraw fills the widgets from it; steps, swipes and the
 * editor read that stored line but do not change it, so new values show only once setLine is
 * called again. The mouse handlers share pressedAt_, swiping_ and offset_: a press starts a
 * gesture, a move may turn it into a swipe, and the release decides between removing the line,
 * opening the editor and doing nothing. placeCard shifts the card by offset_, and paintEvent draws
 * the ground it uncovers.
 */
#include "ui/pos/cart_line_row.h"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/cloud_values.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/cart_line_options.h"
#include "ui/pos/line_editor.h"
#include "ui/pos/quantity_stepper.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/fitted_text.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Pixels of sideways travel before a drag counts as a swipe, then the share of the row's width at
// which letting go removes the line. The radius equals the one in the card's style sheet, so the
// red ground has the same corners as the card.
constexpr int kSwipeStart = 12;
constexpr double kSwipeRemoves = 0.4;
constexpr qreal kRadius = 14;

// A small mark under the line: an icon and its text.
QWidget* markChip(char16_t glyph, QLabel* text, const QString& name)
{
    auto* chip = new QFrame;
    chip->setObjectName(name);
    // The selector carries the object name because QLabel is a QFrame too: a bare QFrame rule
    // would also paint the icon and text labels inside the chip.
    chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: #EEF0FF; border-radius: 8px; }").arg(name));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    row->addWidget(glyphLabel(glyph, 14, colors::color(colors::onPrimaryContainer)));
    TilloraType::text({.color = colors::color(colors::onPrimaryContainer), .size = 12, .weight = 600}).applyTo(text);
    row->addWidget(text);
    return chip;
}

}  // namespace

// Most widgets are created without a parent and get one when they are added to a layout. Only the
// card is a direct child from the start, which lets placeCard move it on its own over the painted
// ground.
CartLineRow::CartLineRow(state::Container& container, const Json& line, QWidget* parent)
    : QWidget(parent),
      container_(container),
      card_(new QFrame(this)),
      text_(new QWidget),
      name_(new ElidedLabel),
      options_(new ClampedText(2)),
      unit_(new FittedText),
      minus_(makeStepButton(glyphs::remove, QStringLiteral("cart_line_minus"))),
      qty_(new QLabel),
      plus_(makeStepButton(glyphs::add, QStringLiteral("cart_line_plus"))),
      total_(new FittedText),
      marksRow_(new QWidget),
      takeaway_(new QLabel),
      customPrice_(new QLabel),
      note_(new QWidget),
      noteText_(new ClampedText(2))
{
    card_->setObjectName(QStringLiteral("cart_line_card"));
    card_->setStyleSheet(QStringLiteral("QFrame#cart_line_card { background: #FFFFFF; border-radius: 14px; }"));
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* strip = new QHBoxLayout;
    strip->setSpacing(10);
    auto* texts = new QVBoxLayout(text_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    text_->setObjectName(QStringLiteral("cart_line_text"));
    text_->setCursor(Qt::PointingHandCursor);
    name_->setObjectName(QStringLiteral("cart_line_name"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 700}).applyTo(name_);
    texts->addWidget(name_);
    options_->setObjectName(QStringLiteral("cart_line_options"));
    TilloraType::text({.color = colors::color(colors::primary), .size = 12}).applyTo(options_);
    texts->addWidget(options_);
    unit_->setObjectName(QStringLiteral("cart_line_unit_price"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(unit_);
    texts->addWidget(unit_);
    strip->addWidget(text_, 1);

    qty_->setObjectName(QStringLiteral("cart_line_qty"));
    strip->addWidget(makeQuantityStepper(minus_, qty_, plus_, QStringLiteral("cart_line_stepper")), 0,
                     Qt::AlignVCenter);
    connect(minus_, &QAbstractButton::clicked, this, [this] { stepBy(-1); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { stepBy(1); });

    total_->setObjectName(QStringLiteral("cart_line_total"));
    total_->setEdge(Qt::AlignTrailing);
    total_->setMinimumWidth(62);
    total_->setMaximumWidth(120);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(total_);
    strip->addWidget(total_, 0, Qt::AlignVCenter);
    column->addLayout(strip);

    auto* marks = new QHBoxLayout(marksRow_);
    marks->setContentsMargins(0, 0, 0, 0);
    marks->setSpacing(6);
    // markChip puts the label into the chip's layout, which makes the chip its parent. redraw and
    // marks rely on this: they reach the chip through the label's parentWidget().
    marks->addWidget(markChip(glyphs::takeoutDining, takeaway_, QStringLiteral("cart_line_takeaway")));
    marks->addWidget(markChip(glyphs::sell, customPrice_, QStringLiteral("cart_line_custom_price")));
    auto* noteRow = new QHBoxLayout(note_);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(4);
    noteRow->addWidget(glyphLabel(glyphs::stickyNote2, 14, colors::color(colors::muted)), 0, Qt::AlignTop);
    note_->setObjectName(QStringLiteral("cart_line_note"));
    note_->setMaximumWidth(240);
    QFont italic = TilloraType::text({.size = 12}).font(noteText_->font());
    italic.setItalic(true);
    noteText_->setFont(italic);
    QPalette muted = noteText_->palette();
    muted.setColor(QPalette::WindowText, colors::color(colors::muted));
    noteText_->setPalette(muted);
    noteRow->addWidget(noteText_, 1);
    // The note takes what the chips leave, up to its 240.
    note_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    marks->addWidget(note_, 1);
    marks->addStretch(0);
    column->addWidget(marksRow_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
    // This comes last because redraw writes to the labels and shows or hides their chips, so all
    // of them must already be in place.
    setLine(line);
}

void CartLineRow::setLine(const Json& line)
{
    // An unchanged line costs no redraw. The null check lets the first call through even when the
    // given line is null, as line_ starts out null as well.
    if (line == line_ && !line_.is_null())
        return;
    line_ = line;
    setObjectName(QStringLiteral("cart-line-") + lineId());
    redraw();
}

QString CartLineRow::lineId() const
{
    return plainText(jsonMember(line_, "id"));
}

qint64 CartLineRow::quantity() const
{
    // A missing quantity counts as 1, and so does one that cannot be read as a number.
    const Json& qty = jsonMember(line_, "qty");
    if (qty.is_null())
        return 1;
    return cloudNumberTruncated(&qty).value_or(1);
}

QString CartLineRow::nameText() const
{
    return name_->text();
}

QString CartLineRow::optionsText() const
{
    return options_->text();
}

QString CartLineRow::unitPriceText() const
{
    return unit_->text();
}

// Reads the label and not the line, so it gives the ellipsis while the quantity is pending.
QString CartLineRow::totalText() const
{
    return total_->text();
}

QString CartLineRow::quantityText() const
{
    return qty_->text();
}

// The texts come in display order: takeaway, custom price, note. isVisibleTo asks whether a mark
// would show if the row did, so the answer is right even while the row itself is not on screen.
QStringList CartLineRow::marks() const
{
    QStringList shown;
    if (takeaway_->parentWidget()->isVisibleTo(this))
        shown << takeaway_->text();
    if (customPrice_->parentWidget()->isVisibleTo(this))
        shown << customPrice_->text();
    if (note_->isVisibleTo(this))
        shown << noteText_->text();
    return shown;
}

// Refills every text from line_ and the current language, so it serves both a new line and a
// change of language. Missing members lead to empty texts or hidden parts.
void CartLineRow::redraw()
{
    const AppLocalizations l10n = l10nOf(this);
    const Json& item = jsonMember(line_, "item");
    name_->setText(l10n.name(jsonText(jsonMember(item, "name"))));
    const QStringList optionLines = itemOptionLines(jsonMember(line_, "options"), l10n);
    options_->setText(optionLines.join(QStringLiteral("  \u00B7  ")));
    options_->setVisible(!optionLines.isEmpty());
    unit_->setText(jsonText(jsonMember(jsonMember(line_, "unitPrice"), "formatted")));
    qty_->setText(QString::number(quantity()));
    // Only a JSON true sets this flag and the two below; a missing member, null, 1 or "true"
    // counts as false. While the flag is set, the new quantity is drawn but the stored total is
    // held back behind an ellipsis.
    const bool pending = jsonMember(line_, "quantity_pending") == Json(true);
    total_->setText(pending ? QStringLiteral("\u2026") : jsonText(jsonMember(jsonMember(line_, "total"), "formatted")));

    const bool takeaway = jsonMember(line_, "is_takeaway") == Json(true);
    const bool custom = jsonMember(line_, "is_price_overridden") == Json(true);
    const Json& noteValue = jsonMember(line_, "note");
    // Trimming makes a note of nothing but spaces count as no note, so it does not open an empty
    // mark.
    const QString note = noteValue.is_string() ? fromUtf8(noteValue.get<std::string>()).trimmed() : QString();
    takeaway_->setText(l10n.t(QStringLiteral("Takeaway")));
    customPrice_->setText(l10n.t(QStringLiteral("Custom price")));
    takeaway_->parentWidget()->setVisible(takeaway);
    customPrice_->parentWidget()->setVisible(custom);
    noteText_->setText(note);
    note_->setVisible(!note.isEmpty());
    // A hidden widget takes no room in a box layout, so a line without marks also loses the
    // spacing above this row.
    marksRow_->setVisible(takeaway || custom || !note.isEmpty());
}

void CartLineRow::stepBy(qint64 delta)
{
    // No bounds here: "−" at 1 asks for 0, which takes the line away.
    const std::shared_ptr<PosController> controller = container_.notifier(posControllerProvider);
    // setQty is given the resulting quantity and not the step: at 3, minus sends 2 and plus sends
    // 4.
    runDetached(controller->setQty(lineId(), quantity() + delta), QStringLiteral("register line quantity"));
}

void CartLineRow::openEditor()
{
    openLineEditor(container_, line_, this);
}

// Hides the row, starts the removal and then offers a notice with Undo. Without an overlay host
// the removal still runs, just with no notice.
void CartLineRow::removeBySwipe()
{
    // The copy keeps the item's name and options at hand for the notice after the removal has been
    // started.
    const Json line = line_;
    const std::shared_ptr<PosController> controller = container_.notifier(posControllerProvider);
    // The row disappears at once and does not wait for the detached removal to finish.
    hide();
    runDetached(controller->removeItem(lineId()), QStringLiteral("register line swipe"));
    OverlayHost* host = overlayHostFor(this);
    if (!host)
        return;
    const AppLocalizations l10n = l10nOf(this);
    const QString name = l10n.name(jsonText(jsonMember(jsonMember(line, "item"), "name")));
    Notice notice{l10n.t(QStringLiteral("Removed")) + QStringLiteral(": ") + name};
    host->notices()->clearNotices();
    // Undo needs a product id to add again; if the item has none that reads as a number, the
    // notice only reports the removal.
    if (const std::optional<qint64> productId = cloudNumberTruncated(&jsonMember(jsonMember(line, "item"), "id"))) {
        const qint64 qty = quantity();
        const std::optional<Json> options = selectedOptionValues(jsonMember(line, "options"));
        // Undo may be tapped long after this row is gone, so the action captures plain values and
        // a weak handle, never the row. The raw pointer is used only after the weak handle has
        // shown that the container still exists.
        const state::WeakContainer weak = container_.weak();
        state::Container* container = &container_;
        // The line comes back as a new line: same product, quantity and
        // option values, without its note, takeaway mark or custom price.
        notice.action = NoticeAction{l10n.t(QStringLiteral("Undo")), [weak, container, id = *productId, qty, options] {
                                         if (!weak)
                                             return;
                                         runDetached(container->notifier(posControllerProvider)->addItem(id, qty, options),
                                                     QStringLiteral("register line undo"));
                                     }};
    }
    host->notices()->showNotice(std::move(notice));
}

void CartLineRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Positions are in the row's own coordinates, which stay put while the card slides. Accepting
    // the press keeps the moves and the release that follow coming to this row.
    pressedAt_ = event->position();
    swiping_ = false;
    event->accept();
}

void CartLineRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_)
        return;
    const QPointF moved = event->position() - *pressedAt_;
    // The drag must go at least 12 sideways and further sideways than up or down: (14, 5) starts a
    // swipe, (14, 20) does not. Once started, it stays a swipe until release, even if the pointer
    // comes back.
    if (!swiping_ && std::abs(moved.x()) >= kSwipeStart && std::abs(moved.x()) > std::abs(moved.y()))
        swiping_ = true;
    if (!swiping_)
        return;
    offset_ = moved.x();
    placeCard();
    update();
}

void CartLineRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedAt_ || event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    // The gesture state is saved and cleared before anything acts on it, so the next press starts
    // clean whatever the branches below do.
    const bool swiped = swiping_;
    pressedAt_.reset();
    swiping_ = false;
    if (swiped) {
        // In a row 300 wide the limit is 120, in either direction: letting go at -130 removes the
        // line, at 110 the card just goes back.
        const bool far = std::abs(offset_) >= width() * kSwipeRemoves;
        // The offset is reset before the removal, so the card is back in its place and the red
        // ground gone in both cases.
        offset_ = 0;
        placeCard();
        update();
        if (far)
            removeBySwipe();
        // A swipe ends here even when it fell short, so it never opens the editor as well.
        return;
    }
    // text_ sits inside the card, so its box is mapped into row coordinates to match the release
    // point. Only where the button is let go counts, not where it was pressed.
    const QRect textBox(text_->mapTo(this, QPoint(0, 0)), text_->size());
    if (textBox.contains(at.toPoint()))
        openEditor();
}

void CartLineRow::paintEvent(QPaintEvent*)
{
    // At rest the card covers the row, so there is no ground to draw.
    if (offset_ == 0)
        return;
    // What the swipe uncovers: a light red ground with a bin at each end.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(ground, colors::color(colors::errorContainer));
    QFont icon(iconFontFamily());
    icon.setPixelSize(22);
    painter.setFont(icon);
    painter.setPen(colors::color(colors::error));
    const QString bin = QString(QChar(glyphs::deleteOutline));
    // Both bins are drawn each time and the card, a child painted on top, covers the far one: at
    // an offset of 60 it hides the right bin and leaves the left one showing.
    painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, bin);
    painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, bin);
}

void CartLineRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout puts the card back at the left edge on a resize, so a swipe in progress needs its
    // offset applied again.
    placeCard();
}

void CartLineRow::placeCard()
{
    // Any pending layout has to run first; if it ran after the move, it would undo the offset. The
    // card's y is then the one the layout gave it, and only x is replaced.
    if (layout())
        layout()->activate();
    card_->move(int(offset_), card_->y());
}

void CartLineRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // redraw is called directly because setLine would return early for the same line and leave the
    // old language in place.
    if (event->type() == QEvent::LocaleChange)
        redraw();
}

}  // namespace tillora
