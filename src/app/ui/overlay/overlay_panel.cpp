#include "ui/overlay/overlay_panel.h"

#include <QPainter>
#include <QPainterPath>

namespace tillora {

namespace {
constexpr qreal kCornerRadius = 20;
}

OverlayPanel::OverlayPanel(QWidget* parent) : QWidget(parent)
{
    // The panel takes focus itself when nothing inside it does, so keys
    // (Escape above all) reach the overlay and not the page beneath.
    setFocusPolicy(Qt::StrongFocus);
}

void OverlayPanel::dismiss()
{
    finishWith(std::any());
}

void OverlayPanel::setSurfaceColor(QColor color)
{
    surface_ = color;
    update();
}

void OverlayPanel::finishWith(std::any value)
{
    if (finished_)
        return;
    finished_ = true;
    result_ = std::move(value);
    emit finished();
}

void OverlayPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath path;
    switch (placement_) {
    case OverlayPlacement::center:
        path.addRoundedRect(area, kCornerRadius, kCornerRadius);
        break;
    case OverlayPlacement::bottom:
        // Rounded on top only: extend the rounded shape below the bottom edge.
        path.addRoundedRect(area.adjusted(0, 0, 0, kCornerRadius), kCornerRadius, kCornerRadius);
        break;
    case OverlayPlacement::fill:
        path.addRect(area);
        break;
    }
    painter.fillPath(path, surface_);
}

}  // namespace tillora
