/*
 * Shows one table as a painted, clickable card, and a grey placeholder of the same style. The
 * constructor reads the table's JSON once, derives colour and shape, and lays labels out in three
 * rows; an optional part gets a label only when it has something to show, so a null pointer means
 * the part is absent and its getter answers empty. Mouse events pass through the labels to the
 * card, whose paintEvent draws the box and tints beneath them. Nothing updates the labels later,
 * so changed data needs a new card.
 */
#include "ui/screens/pos_tables_screen/table_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/screens/pos_tables_screen/table_status.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tilo_dot.h"

namespace tillora {

namespace {

// Scales the colour's own alpha instead of replacing it: an opaque colour at 0.07 gets alpha 0.07,
// one already at 0.5 gets 0.035.
QColor faded(const QColor& color, double alpha)
{
    QColor out = color;
    out.setAlphaF(float(color.alphaF() * alpha));
    return out;
}

// Children draw only; the card takes every press.
template <class W>
W* passive(W* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

QLabel* textLabel(const QString& text, const QColor& color, double size, int weight)
{
    auto* label = passive(new QLabel(text));
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = color, .size = size, .weight = weight}).applyTo(label);
    return label;
}

}  // namespace

// table_ is the first member, so colour and glyph are read from the stored JSON and not from the
// moved-from parameter.
TableCard::TableCard(Json table, double textScale, QWidget* parent)
    : QAbstractButton(parent),
      table_(std::move(table)),
      color_(tables::statusColor(jsonMember(table_, "status"))),
      shapeGlyph_(tables::shapeIcon(jsonMember(table_, "shape"))),
      name_(passive(new ElidedLabel))
{
    setObjectName(QStringLiteral("table_card_") + jsonText(jsonMember(table_, "id")));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    const QColor ink = tables::statusFg(color_);
    // The scale does not go below 1: 0.8 counts as 1, while 1.5 turns the 18 glyph into 27 and its
    // 30 tile into 45.
    const double scale = std::max(1.0, textScale);
    const QString name = jsonText(jsonMember(table_, "name"));
    setText(name);
    setAccessibleName(name);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    shape_ = passive(glyphLabel(shapeGlyph_, int(18 * scale), ink));
    // This size is also that of the tile paintEvent draws behind the glyph.
    shape_->setFixedSize(int(30 * scale), int(30 * scale));
    shape_->setAlignment(Qt::AlignCenter);
    top->addWidget(shape_);
    name_->setText(name);
    TilloraType::brand(15 * scale, {.color = colors::color(colors::ink), .weight = 700}).applyTo(name_);
    top->addWidget(name_, 1);
    if (jsonMember(table_, "has_merged") == Json(true)) {
        merge_ = passive(glyphLabel(glyphs::callMerge, int(18 * scale), ink));
        merge_->setObjectName(QStringLiteral("table_card_merge"));
        top->addWidget(merge_);
    }
    column->addLayout(top);
    column->addStretch(1);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    statusRow->addWidget(passive(new TiloDot(color_, 8)), 0, Qt::AlignVCenter);
    status_ = textLabel(jsonText(jsonMember(jsonMember(table_, "status"), "name")), ink, 12 * scale, 600);
    // Placed by the row, not by its text's alignment, so it follows the
    // dot in either direction.
    statusRow->addWidget(status_);
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    const QColor muted = colors::color(colors::muted);
    const Json& capacity = jsonMember(table_, "capacity");
    // A capacity that is missing, not a number or 0 leaves out the seat icon together with the
    // count.
    if (capacity.is_number() && capacity.get<double>() > 0) {
        bottom->addWidget(passive(glyphLabel(glyphs::eventSeat, int(14 * scale), muted)));
        seats_ = textLabel(jsonText(capacity), muted, 12 * scale, 500);
        bottom->addWidget(seats_);
    }
    const QString zone = tables::placeName(jsonMember(table_, "zone"));
    if (!zone.isEmpty()) {
        zone_ = textLabel(zone, muted, 12 * scale, 500);
        bottom->addWidget(zone_);
    }
    bottom->addStretch(1);
    const QString total = jsonText(jsonMember(jsonMember(jsonMember(table_, "order"), "total"), "formatted"));
    if (!total.isEmpty()) {
        total_ = textLabel(total, colors::color(colors::ink), 13 * scale, 700);
        bottom->addWidget(total_);
    }
    column->addLayout(bottom);
}

QString TableCard::nameText() const
{
    return name_->text();
}

QString TableCard::statusText() const
{
    return status_->text();
}

QString TableCard::seatsText() const
{
    return seats_ ? seats_->text() : QString();
}

QString TableCard::zoneText() const
{
    return zone_ ? zone_->text() : QString();
}

QString TableCard::totalText() const
{
    return total_ ? total_->text() : QString();
}

bool TableCard::showsMerge() const
{
    return merge_ != nullptr;
}

QSize TableCard::sizeHint() const
{
    return {200, 112};
}

void TableCard::enterEvent(QEnterEvent* event)
{
    // paintEvent reads the flag, and update() asks for the repaint that shows it.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TableCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Paints from the bottom up: white box with outline, light tint, hover or press tint, then the
// tile for the shape glyph. The white base keeps the translucent tints from mixing with what lies
// behind the card.
void TableCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 wide outline on pixels and keeps it inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(faded(color_, 0.5), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 14, 14);
    // The tint, then the tap feedback over it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(color_, 0.07));
    painter.drawRoundedRect(box, 14, 14);
    if (isDown() || hovered_) {
        // Pressed wins over hovered, so a held card shows 0.16 even with the pointer on it.
        painter.setBrush(faded(color_, isDown() ? 0.16 : 0.10));
        painter.drawRoundedRect(box, 14, 14);
    }
    painter.setBrush(faded(color_, 0.16));
    // shape_ is a direct child of the card, so its geometry is already in the card's coordinates,
    // and children paint after their parent.
    painter.drawRoundedRect(QRectF(shape_->geometry()), 8, 8);
}

TableCardPlaceholder::TableCardPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("table_card_placeholder"));
}

void TableCardPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::color(colors::surfaceContainer));
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    painter.setBrush(colors::color(colors::outlineVariant));
    painter.drawRoundedRect(QRectF(12, 12, 30, 30), 8, 8);
    // The bars follow the card's size: at 200 by 112 this one is 66 wide, and the lower one is 50
    // wide and starts 86 from the top.
    painter.drawRoundedRect(QRectF(50, 18, std::max(0, width() / 3), 14), 7, 7);
    painter.drawRoundedRect(QRectF(12, height() - 26.0, std::max(0, width() / 4), 12), 6, 6);
}

}  // namespace tillora
