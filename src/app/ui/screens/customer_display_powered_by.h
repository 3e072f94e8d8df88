#pragma once

#include <QWidget>

class QLabel;

namespace tillora {

// "Powered by" and the horizontal logo, 16 high, centred: the foot of the
// customer display's basket and idle pages.
class CustomerDisplayPoweredBy : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayPoweredBy(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* label_;
};

// Money and codes read left to right on a right-to-left page too: the
// label keeps that direction whatever the page's language.
void keepLeftToRight(QWidget* widget);

// A label's text at the start of the line in the page's direction, whatever
// the script of the text: a Latin name on an Arabic page still starts at the
// right.
void alignToStart(QLabel* label, bool rightToLeft);

}  // namespace tillora
