#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace tillora {

// A slider over `steps` equal steps from `low` to `high`, with the value as
// a whole percentage beside it ("105%"). The owner sets the value; a move
// reports the step's value.
class StepSlider : public QWidget {
    Q_OBJECT
public:
    StepSlider(double low, double high, int steps, QWidget* parent = nullptr);

    // Without telling the owner; the nearest step is shown.
    void setValue(double value);
    double value() const;
    QSlider* slider() const { return slider_; }
    QString percentText() const;

    // The percentage a scale is shown as: 1.05 → "105%".
    static QString percent(double scale);

signals:
    void moved(double value);

private:
    double valueAt(int position) const;

    double low_;
    double high_;
    int steps_;
    QSlider* slider_;
    QLabel* percent_;
};

}  // namespace tillora
