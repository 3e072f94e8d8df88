#pragma once

#include <QFrame>

class QLabel;

namespace tillora {

class ToggleSwitch;

// A card with an icon, a bold title, a small description and an on/off
// switch. The owner sets the state; a tap on the switch reports the wish.
class SwitchCard : public QFrame {
    Q_OBJECT
public:
    SwitchCard(char16_t glyph, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& description);
    // Without telling the owner.
    void setOn(bool on);
    bool isOn() const;
    ToggleSwitch* toggle() const { return toggle_; }
    QString title() const;

signals:
    void switched(bool on);

private:
    QLabel* title_;
    QLabel* description_;
    ToggleSwitch* toggle_;
};

}  // namespace tillora
