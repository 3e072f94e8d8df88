#pragma once

#include <optional>

#include <QColor>
#include <QPushButton>

namespace tillora {

class ProgressRing;

// One of the totals panel's submit buttons: filled in a colour or outlined,
// an icon before its label (a small progress ring in its place while busy),
// larger icon and text for the pay button. Disabled it is drawn greyed.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    ActionButton(char16_t glyph, std::optional<QColor> fill, bool large = false, QWidget* parent = nullptr);

    // The label as shown ("Pay & Fire": no mnemonic is made of it).
    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Outlined buttons take this colour for their icon and border (the red bin).
    void setTone(QColor tone);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    char16_t glyph_;
    std::optional<QColor> fill_;
    bool large_;
    bool busy_ = false;
    QString label_;
    QColor tone_;
    ProgressRing* ring_;
};

}  // namespace tillora
