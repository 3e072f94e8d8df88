#pragma once

#include <QPushButton>

class QLabel;

namespace tillora {

class ProgressRing;

// A form's filled main button: an icon and a label, centred; while busy it
// is disabled and a small spinner stands in for the icon.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(char16_t glyph, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

private:
    bool busy_ = false;
    QLabel* icon_;
    ProgressRing* ring_;
    QLabel* label_;
};

}  // namespace tillora
