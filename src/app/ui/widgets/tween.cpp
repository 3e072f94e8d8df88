/*
 * Moves a number towards a target in timed frames and reports each value through a callback.
 * animateTo records the start value, the curve and the clock's time, then starts the frame timer;
 * step works out each value from the time elapsed, so late frames do not lengthen the run. jumpTo
 * ends a run at once.
 */
#include "ui/widgets/tween.h"

#include <algorithm>

#include <QPointF>

namespace tillora {

namespace {

constexpr Clock::Duration kFrame{16};

QEasingCurve cubic(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

}  // namespace

Tween::Tween(std::function<void(double)> onValue, double start)
    : onValue_(std::move(onValue)), value_(start), target_(start)
{
}

void Tween::animateTo(double target, Clock::Duration duration, const QEasingCurve& curve)
{
    // A repeated request for the same target leaves a run going as it is, with its first duration
    // and curve.
    if (target == target_ && (isRunning() || value_ == target))
        return;
    target_ = target;
    // Handled apart because step divides by the duration.
    if (duration.count() <= 0) {
        jumpTo(target);
        return;
    }
    // A new target in mid-run starts from the value reached so far, so the value does not jump.
    from_ = value_;
    curve_ = curve;
    durationMs_ = duration.count();
    startedMs_ = Clock::current().nowMs();
    frames_.start(kFrame, [this] { step(); }, true);
}

void Tween::jumpTo(double value)
{
    frames_.stop();
    target_ = value;
    value_ = value;
    onValue_(value_);
}

void Tween::step()
{
    const qint64 elapsed = Clock::current().nowMs() - startedMs_;
    const double progress = std::clamp(double(elapsed) / double(durationMs_), 0.0, 1.0);
    if (progress >= 1.0) {
        // Stopped before the callback, so a new run that the callback starts is not cut off. The
        // exact target is stored, free of any rounding in the curve.
        frames_.stop();
        value_ = target_;
    } else {
        value_ = from_ + (target_ - from_) * curve_.valueForProgress(progress);
    }
    onValue_(value_);
}

QEasingCurve Tween::easeInOut()
{
    return cubic(QPointF(0.42, 0.0), QPointF(0.58, 1.0));
}

QEasingCurve Tween::easeOut()
{
    return cubic(QPointF(0.0, 0.0), QPointF(0.58, 1.0));
}

QEasingCurve Tween::easeIn()
{
    return cubic(QPointF(0.42, 0.0), QPointF(1.0, 1.0));
}

QEasingCurve Tween::easeOutCubic()
{
    return cubic(QPointF(0.215, 0.61), QPointF(0.355, 1.0));
}

}  // namespace tillora
