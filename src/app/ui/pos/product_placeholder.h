#pragma once

#include <QFrame>

namespace tillora {

class SvgImage;

// What stands where a product has no photo: a light box with the app's logo
// at 35 % opacity in its middle, `padding` clear on every side, and a pale
// menu icon of `iconSize` while the drawing is not there.
class ProductPlaceholder : public QFrame {
    Q_OBJECT
public:
    explicit ProductPlaceholder(int iconSize = 40, int padding = 18, QWidget* parent = nullptr);

    // The logo drawing is shown (else the icon).
    bool showsLogo() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int padding_;
    SvgImage* logo_;
    QWidget* icon_;
};

}  // namespace tillora
