#pragma once

#include <QWidget>

namespace tillora {

// A card or button drawn by hand that a tap anywhere on it activates: a
// press and a release of the left button inside it emit `tapped`. An event
// filter that takes the release (a drag) makes it no tap.
class TapTarget : public QWidget {
    Q_OBJECT
public:
    explicit TapTarget(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter or Space taps a target that holds the keyboard focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace tillora
