/*
 * Replaces the page shown in a box by driving two opacities from one tween. show() turns the
 * current page into the leaving one, adopts the next and starts the tween, whose callback step()
 * maps the progress through one easing curve for each page and deletes the leaving page at 1.0.
 * Both pages are held by QPointer, so a page deleted elsewhere reads as null.
 */
#include "ui/widgets/cross_fade.h"

#include <QGraphicsOpacityEffect>

namespace tillora {

namespace {

void setOpacity(QWidget* widget, double opacity)
{
    if (!widget)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1.0) {
        // Whole again: drawn straight, without the effect's offscreen pass.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        // The widget takes ownership of the effect, so it is found again on the next frame and
        // freed when removed.
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

}  // namespace

CrossFade::CrossFade(QWidget* parent) : QWidget(parent), fade_([this](double progress) { step(progress); }, 1.0) {}

void CrossFade::show(QWidget* next, Clock::Duration duration, const QEasingCurve& in, const QEasingCurve& out)
{
    if (leaving_)
        delete leaving_.data();
    leaving_ = current_;
    current_ = next;
    next->setParent(this);
    next->setGeometry(rect());
    next->show();
    next->raise();
    updateGeometry();
    // Stored before the tween moves, because step() reads both curves.
    in_ = in;
    out_ = out;
    if (!leaving_ || duration.count() <= 0) {
        // 1.0 is the value at which step() makes the new page opaque and deletes a leaving one.
        fade_.jumpTo(1.0);
        return;
    }
    fade_.jumpTo(0.0);
    // Linear because step() applies the curves itself; easing here would bend the progress twice.
    fade_.animateTo(1.0, duration, QEasingCurve(QEasingCurve::Linear));
}

void CrossFade::step(double progress)
{
    setOpacity(current_, in_.valueForProgress(progress));
    if (!leaving_)
        return;
    if (progress >= 1.0) {
        delete leaving_.data();
        return;
    }
    setOpacity(leaving_, 1.0 - out_.valueForProgress(progress));
}

QSize CrossFade::sizeHint() const
{
    return current_ ? current_->sizeHint() : QWidget::sizeHint();
}

QSize CrossFade::minimumSizeHint() const
{
    return current_ ? current_->minimumSizeHint() : QWidget::minimumSizeHint();
}

void CrossFade::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // There is no layout, so both pages must be resized by hand during a fade.
    for (QWidget* child : {current_.data(), leaving_.data()}) {
        if (child)
            child->setGeometry(rect());
    }
}

}  // namespace tillora
