#pragma once

#include <QString>
#include "ui/widgets/tap_target.h"

class QLabel;

namespace tillora {

// Lays the texts of a row out from its start edge in either direction: a
// label aligns by its own text otherwise, so a Latin name in an Arabic row
// would sit at the far edge. Icons (labels showing a picture) are passed over.
void alignTextsToStart(QWidget* row);

// One choice of the customer picker (a customer, or the walk-in sale), at
// least 56 high: selected, a check, an accent border and a tinted fill;
// otherwise a person, a grey border and a white fill. A tap or Enter/Space
// chooses it (tapped) unless it is disabled.
class CustomerTile : public TapTarget {
    Q_OBJECT
public:
    explicit CustomerTile(QWidget* parent = nullptr);

    // The phone line is always laid out left to right; the address keeps
    // to one line. Empty texts are not shown.
    void setTexts(const QString& title, const QString& phone, const QString& line, const QString& trailing);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QString title() const;
    QString phone() const;
    QString line() const;
    QString trailing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool selected_ = false;
    QLabel* icon_;
    QLabel* title_;
    QLabel* phone_;
    QLabel* line_;
    QLabel* trailing_;
};

}  // namespace tillora
