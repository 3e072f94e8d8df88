/*
 * Lays out an order card and turns a click on its frame into opening the order. The constructor
 * puts the accent bar beside a grid, and arrange() places details, total and actions in that grid
 * in one row or two. resizeEvent() calls it again when the width crosses kWideFrom. The press and
 * release handlers share pressed_ to tell a tap from other mouse use.
 */
#include "ui/screens/pos_orders_screen/order_shell.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

namespace {

// The sideways-scrolling holder of the action row: as wide as the row
// wants, narrower only when the card is, and then scrolled.
class ActionScroll : public QScrollArea {
public:
    explicit ActionScroll(QWidget* row)
    {
        setObjectName(QStringLiteral("order_actions_scroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setWidget(row);
        viewport()->setAutoFillBackground(false);
        // Must come after setWidget(), which turns this on; otherwise the row would paint over the
        // card's white.
        row->setAutoFillBackground(false);
    }
    QSize sizeHint() const override { return widget()->sizeHint(); }
    // The zero width lets the grid squeeze the row, which then scrolls instead of forcing the card
    // wider.
    QSize minimumSizeHint() const override { return {0, widget()->sizeHint().height()}; }

protected:
    // A mouse wheel moves the row sideways.
    void wheelEvent(QWheelEvent* event) override
    {
        // The hidden scroll bar still holds the position and keeps it within its range. A common
        // wheel notch of 120 moves it from 200 to 80.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - event->angleDelta().y());
        // Accepted even when the row can't move, so the wheel doesn't also scroll what lies behind
        // the card.
        event->accept();
    }
};

}  // namespace

// `actionRow` must not be null, since ActionScroll uses it at once. An empty `onOpen` is allowed:
// the card keeps the arrow cursor and ignores taps.
OrderShell::OrderShell(QColor accentColor, QWidget* detailsBlock, const QString& totalText, QWidget* actionRow,
                       std::function<void()> onOpen, QWidget* parent)
    : QFrame(parent), details_(detailsBlock), total_(new QLabel(totalText)), actionRow_(actionRow),
      actions_(new ActionScroll(actionRow)), grid_(new QGridLayout), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("order_shell"));
    setStyleSheet(QStringLiteral("QFrame#order_shell { background: #FFFFFF; border: 1px solid #E6E2DB; border-radius: 14px; }"));
    setCursor(onOpen_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 12, 10);
    row->setSpacing(12);
    auto* accent = new QFrame;
    accent->setObjectName(QStringLiteral("order_accent"));
    accent->setFixedWidth(5);
    accent->setStyleSheet(QStringLiteral("QFrame#order_accent { background: %1; border: none; border-radius: 2px; }")
                              .arg(accentColor.name(QColor::HexArgb)));
    accent->setProperty("accentColor", accentColor);
    row->addWidget(accent);
    grid_->setContentsMargins(0, 2, 0, 2);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(8);
    row->addLayout(grid_, 1);
    total_->setObjectName(QStringLiteral("order_total"));
    total_->setTextFormat(Qt::PlainText);
    TilloraType::brand(17, {.color = colors::color(colors::ink), .weight = 700}).applyTo(total_);
    // Gives the three parts their place and their parent. It starts wide whatever the real width;
    // the first resize corrects that.
    arrange(true);
}

void OrderShell::arrange(bool wide)
{
    wide_ = wide;
    for (QWidget* part : {details_, static_cast<QWidget*>(total_), static_cast<QWidget*>(actions_)})
        grid_->removeWidget(part);
    // Stretch belongs to the column, not to the widget in it. Left over from the wide form, column
    // 0 would share the spare width with column 1 in the narrow one.
    for (int column = 0; column < 3; ++column)
        grid_->setColumnStretch(column, 0);
    if (wide) {
        grid_->addWidget(details_, 0, 0);
        grid_->addWidget(total_, 0, 1, Qt::AlignVCenter);
        grid_->addWidget(actions_, 0, 2, Qt::AlignVCenter | Qt::AlignTrailing);
        grid_->setColumnStretch(0, 1);
    } else {
        grid_->addWidget(details_, 0, 0, 1, 2);
        grid_->addWidget(total_, 1, 0, Qt::AlignVCenter);
        grid_->addWidget(actions_, 1, 1, Qt::AlignVCenter | Qt::AlignTrailing);
        grid_->setColumnStretch(1, 1);
    }
}

void OrderShell::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A width of 560 is wide, 559 is not. Comparing with wide_ avoids laying the grid out anew on
    // each resize.
    const bool wide = width() >= kWideFrom;
    if (wide != wide_)
        arrange(wide);
}

void OrderShell::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, and so cancels the tap.
    pressed_ = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void OrderShell::mouseReleaseEvent(QMouseEvent* event)
{
    // The release has to land inside the frame too, so dragging off the card before letting go
    // doesn't open it.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QFrame::mouseReleaseEvent(event);
    // The callback runs last, so nothing here touches the card after it.
    if (tapped && onOpen_ && openEnabled_ && isEnabled())
        onOpen_();
}

}  // namespace tillora
