/*
 * Switches one QBoxLayout between a column and a row according to the widget's width. resizeEvent
 * passes the new width to arrangeFor, which turns the layout, while heightForWidth predicts the
 * height for a width not yet applied. Both use the same test, more than one child and at least the
 * breakpoint, and must be changed together or the reserved height won't fit the arrangement.
 */
#include "ui/settings/settings_responsive_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace tillora {

SettingsResponsiveRow::SettingsResponsiveRow(std::vector<QWidget*> children, int breakpoint, int gap, QWidget* parent)
    : QWidget(parent), children_(std::move(children)), breakpoint_(breakpoint),
      layout_(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(gap);
    for (QWidget* child : children_)
        layout_->addWidget(child, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool SettingsResponsiveRow::isRow() const
{
    return layout_->direction() == QBoxLayout::LeftToRight;
}

bool SettingsResponsiveRow::hasHeightForWidth() const
{
    return true;
}

int SettingsResponsiveRow::heightForWidth(int width) const
{
    // Without this, the count minus one below would give -1 gaps and so a negative height.
    if (children_.empty())
        return 0;
    const int gap = layout_->spacing();
    if (children_.size() > 1 && width >= breakpoint_) {
        // Two children at width 600 with a gap of 14 get (600 - 14) / 2 = 293 each; the tallest at
        // that width sets the height of the row.
        const int share = (width - gap * int(children_.size() - 1)) / int(children_.size());
        int tallest = 0;
        for (QWidget* child : children_)
            tallest = qMax(tallest, child->hasHeightForWidth() ? child->heightForWidth(share) : child->sizeHint().height());
        return tallest;
    }
    // In a column the heights add up: children of 60 and 80 with a gap of 14 need 154.
    int total = gap * int(children_.size() - 1);
    for (QWidget* child : children_)
        total += child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
    return total;
}

void SettingsResponsiveRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeFor(event->size().width());
}

void SettingsResponsiveRow::arrangeFor(int width)
{
    const bool row = children_.size() > 1 && width >= breakpoint_;
    const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Most resizes don't cross the breakpoint and end here, which also keeps updateGeometry from
    // asking for a new layout on each of them.
    if (layout_->direction() == direction)
        return;
    layout_->setDirection(direction);
    for (QWidget* child : children_) {
        // In a row the shares are equal whatever each child would like.
        QSizePolicy policy = child->sizePolicy();
        // Ignored takes the size hints out of play, so the equal stretch of 1 given in the
        // constructor alone divides the width.
        policy.setHorizontalPolicy(row ? QSizePolicy::Ignored : QSizePolicy::Preferred);
        child->setSizePolicy(policy);
        layout_->setAlignment(child, row ? Qt::AlignTop : Qt::Alignment());
    }
    // The height for this width has changed with the direction, so the parent layout must ask
    // again.
    updateGeometry();
}

}  // namespace tillora
