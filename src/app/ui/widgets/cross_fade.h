#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include "async/clock.h"
#include "ui/widgets/tween.h"

namespace tillora {

// One child at a time, filling the box; a new one fades in over the one
// shown, which fades out and is deleted. Frames run on the current Clock.
class CrossFade : public QWidget {
    Q_OBJECT
public:
    explicit CrossFade(QWidget* parent = nullptr);

    // Takes `next` over. With nothing shown yet it appears at once; a change
    // during a fade drops the page that was already leaving.
    void show(QWidget* next, Clock::Duration duration, const QEasingCurve& in, const QEasingCurve& out);
    QWidget* current() const { return current_; }
    bool isFading() const { return fade_.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(double progress);

    QPointer<QWidget> current_;
    QPointer<QWidget> leaving_;
    QEasingCurve in_;
    QEasingCurve out_;
    Tween fade_;
};

}  // namespace tillora
