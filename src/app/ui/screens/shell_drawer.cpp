/*
 * A navigation drawer that covers its parent and slides a white panel in from the start edge over
 * a dark scrim. Opening and closing set the target of one tween; it drives place, which positions
 * the panel, and paintEvent takes the scrim's opacity from the same value. The widget hides itself
 * once a close has run to its end.
 */
#include "ui/screens/shell_drawer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/screens/shell_side_nav.h"

namespace tillora {

namespace {
constexpr Clock::Duration kSlide{246};
}

ShellDrawer::ShellDrawer(QWidget* parent)
    : QWidget(parent), panel_(new QWidget(this)), nav_(new SideNav), slide_([this](double shown) { place(shown); })
{
    setObjectName(QStringLiteral("shell_drawer"));
    setFocusPolicy(Qt::StrongFocus);
    panel_->setObjectName(QStringLiteral("shell_drawer_panel"));
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel_->setPalette(palette);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav_);
    hide();
}

void ShellDrawer::open()
{
    if (open_)
        return;
    // Set before the resize and show below: they can lead to place with 0, which would hide the
    // drawer while open_ is still false.
    open_ = true;
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
    slide_.animateTo(1.0, kSlide, Tween::easeOut());
}

void ShellDrawer::close()
{
    if (!open_)
        return;
    open_ = false;
    slide_.animateTo(0.0, kSlide, Tween::easeOut());
}

void ShellDrawer::place(double shown)
{
    const int width = qMin(kWidth, this->width());
    // With width 304 and shown at 0.25, hidden is 228: x is -228, or 724 right to left in a drawer
    // 800 wide.
    const int hidden = qRound((1.0 - shown) * width);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? this->width() - width + hidden : -hidden;
    panel_->setGeometry(x, 0, width, height());
    update();
    if (shown <= 0.0 && !open_)
        hide();
}

void ShellDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(slide_.value());
}

void ShellDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0x8A * slide_.value())));
}

void ShellDrawer::mousePressEvent(QMouseEvent* event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void ShellDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tillora
