#pragma once

#include <QAbstractButton>

namespace tillora {

// A tappable section heading: an icon, the title and a rule to the end;
// the active one in the primary blue.
class SectionHeading : public QAbstractButton {
    Q_OBJECT
public:
    SectionHeading(char16_t glyph, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    bool active_ = false;
};

}  // namespace tillora
