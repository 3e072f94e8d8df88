#pragma once

#include <functional>

#include <QEasingCurve>

#include "async/clock.h"

namespace tillora {

// A value moving from where it stands to a target over a duration along an
// easing curve, in frames on the current Clock (so tests move it by hand).
// Each frame hands the value to `onValue`; the last frame gives the target.
class Tween {
public:
    explicit Tween(std::function<void(double)> onValue, double start = 0.0);

    void animateTo(double target, Clock::Duration duration, const QEasingCurve& curve);
    // Jumps to `value` at once, ending any run.
    void jumpTo(double value);

    double value() const { return value_; }
    double target() const { return target_; }
    bool isRunning() const { return frames_.isActive(); }

    // Flutter-like ease-in-out: cubic (0.42, 0) (0.58, 1).
    static QEasingCurve easeInOut();
    // Ease-out: cubic (0, 0) (0.58, 1).
    static QEasingCurve easeOut();
    // Ease-in: cubic (0.42, 0) (1, 1).
    static QEasingCurve easeIn();
    // Ease-out cubic: (0.215, 0.61) (0.355, 1).
    static QEasingCurve easeOutCubic();

private:
    void step();

    std::function<void(double)> onValue_;
    double value_;
    double from_ = 0.0;
    double target_;
    qint64 startedMs_ = 0;
    qint64 durationMs_ = 0;
    QEasingCurve curve_;
    Timer frames_;
};

}  // namespace tillora
