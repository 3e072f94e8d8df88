#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace tillora {

// An on/off switch: a rounded track with a sliding knob, accent when on.
// Its state is the button's checked state; a click toggles it.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideTo(bool on);

    double position_ = 0.0;  // 0 off … 1 on, animated between
    QVariantAnimation* slide_;
};

}  // namespace tillora
