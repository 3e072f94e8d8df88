#pragma once

#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QToolButton;

namespace tillora {

// The round − or + of a quantity stepper, 32 across.
QToolButton* makeStepButton(char16_t glyph, const QString& objectName);

// The pill that holds − quantity + of a line, on a light ground; the
// quantity's label gets its look here.
QFrame* makeQuantityStepper(QAbstractButton* minus, QLabel* quantity, QAbstractButton* plus,
                            const QString& objectName);

}  // namespace tillora
