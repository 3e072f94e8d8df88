/*
 * Fills, aligns and paints one selectable row: an icon, a column of up to three texts and a
 * trailing text. The labels are the only store of the texts, so setTexts writes to them and the
 * getters read back from them. The selected flag picks the icon at once and the colours at the
 * next paint. A change of layout direction aligns the texts again.
 */
#include "ui/screens/customer_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/formatting.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kMinHeight = 56;
constexpr int kIconSize = 22;

QLabel* plainLabel()
{
    auto* label = new QLabel;
    // Names, numbers and addresses come from the cloud and the cashier.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// The alignment is absolute because Qt would otherwise mirror left and right once more in a
// right-to-left label. The phone label keeps its own left-to-right direction and still lands on
// the row's start edge.
void alignTextsToStart(QWidget* row)
{
    const Qt::Alignment start = row->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (label->pixmap().isNull())
            label->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
    }
}

CustomerTile::CustomerTile(QWidget* parent)
    : TapTarget(parent), icon_(new QLabel), title_(plainLabel()), phone_(plainLabel()), line_(plainLabel()),
      trailing_(plainLabel())
{
    setObjectName(QStringLiteral("customer_tile"));
    setMinimumHeight(kMinHeight);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    icon_->setFixedSize(kIconSize + 2, kIconSize + 2);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_->setObjectName(QStringLiteral("customer_tile_title"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(title_);
    texts->addWidget(title_);
    phone_->setObjectName(QStringLiteral("customer_tile_phone"));
    phone_->setLayoutDirection(Qt::LeftToRight);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(phone_);
    texts->addWidget(phone_);
    line_->setObjectName(QStringLiteral("customer_tile_line"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(line_);
    // The ignored width hint keeps a long line from widening the tile; the label takes whatever
    // width the column has.
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(line_);
    row->addLayout(texts, 1);
    trailing_->setObjectName(QStringLiteral("customer_tile_trailing"));
    TilloraType::text({.color = colors::color(colors::primary), .size = 12, .weight = 600}).applyTo(trailing_);
    row->addWidget(trailing_);
    // Must run before the alignment below: it gives the icon label its picture, and a label
    // without one would be aligned as text and lose its centring.
    setSelected(false);
    alignTextsToStart(this);
}

void CustomerTile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTextsToStart(this);
    TapTarget::changeEvent(event);
}

void CustomerTile::setTexts(const QString& title, const QString& phone, const QString& line, const QString& trailing)
{
    title_->setText(title);
    // Wraps the number in one direction mark on each side, so the label is not empty even for an
    // empty phone; visibility therefore follows the argument.
    phone_->setText(isolatedLeftToRight(phone));
    phone_->setVisible(!phone.isEmpty());
    line_->setText(line);
    line_->setVisible(!line.isEmpty());
    trailing_->setText(trailing);
    trailing_->setVisible(!trailing.isEmpty());
}

void CustomerTile::setSelected(bool selected)
{
    selected_ = selected;
    const QColor color = colors::color(selected ? colors::primary : colors::muted);
    icon_->setPixmap(glyphIcon(selected ? glyphs::checkCircle : glyphs::person, color).pixmap(kIconSize, kIconSize));
    update();
}

QString CustomerTile::title() const
{
    return title_->text();
}

// Cuts the mark at each end again: a phone of 4 characters is held as 6 and returned as 4.
// Visibility is asked relative to the tile, so the answer is right even before the tile itself is
// shown.
QString CustomerTile::phone() const
{
    return phone_->isVisibleTo(this) ? phone_->text().mid(1).chopped(1) : QString();
}

QString CustomerTile::line() const
{
    return line_->isVisibleTo(this) ? line_->text() : QString();
}

QString CustomerTile::trailing() const
{
    return trailing_->isVisibleTo(this) ? trailing_->text() : QString();
}

void CustomerTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = selected_ ? 1.6 : 1.0;
    // A pen is centred on its path, so the box is inset by half the stroke, 0.8 for a width of
    // 1.6, to keep the border inside the widget.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(colors::color(selected_ ? colors::primary : colors::outline), width));
    painter.setBrush(colors::color(selected_ ? colors::primaryContainer : colors::white));
    painter.drawRoundedRect(box, 12, 12);
    // The focus ring is drawn last and unfilled, over the border and without hiding the fill.
    if (hasFocus()) {
        painter.setPen(QPen(colors::color(colors::primary), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

}  // namespace tillora
