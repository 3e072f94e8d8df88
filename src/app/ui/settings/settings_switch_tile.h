#pragma once

#include <functional>

#include <QFrame>

class QLabel;

namespace tillora {

class ToggleSwitch;

// A setting that is on or off: the label with its help text 3 below at the
// start, a switch at the end. Turning the switch reports its new value; a
// tap anywhere else on the row reports the opposite of the current one.
class SettingsSwitchTile : public QFrame {
    Q_OBJECT
public:
    SettingsSwitchTile(const QString& label, const QString& help, bool value, std::function<void(bool)> onChange,
        QWidget* parent = nullptr);

    bool value() const { return value_; }
    // The owner's value, shown without reporting it.
    void setValue(bool value);
    ToggleSwitch* toggle() const { return toggle_; }
    QLabel* label() const { return label_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(bool value);

    bool value_;
    bool pressed_ = false;
    std::function<void(bool)> onChange_;
    QLabel* label_;
    ToggleSwitch* toggle_;
};

}  // namespace tillora
