/*
 * Builds the parts of a quantity stepper: makeStepButton gives one round button, and
 * makeQuantityStepper lays a minus, a label and a plus into a pill. Neither connects a signal, so
 * the clicks and the number shown are left to the caller.
 */
#include "ui/pos/quantity_stepper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

QToolButton* makeStepButton(char16_t glyph, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(glyphIcon(glyph, colors::color(colors::ink)));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { background: #FFFFFF; border: 1px solid #E6E2DB;"
                                         " border-radius: 16px; }"
                                         "QToolButton:pressed { background: #F3F0EA; }"));
    return button;
}

QFrame* makeQuantityStepper(QAbstractButton* minus, QLabel* quantity, QAbstractButton* plus,
                            const QString& objectName)
{
    auto* stepper = new QFrame;
    stepper->setObjectName(objectName);
    // The rule goes by object name because a QLabel is a QFrame too and would otherwise get the
    // same ground. The radius of 20 is half the height: a 32-high button plus two margins of 4.
    stepper->setStyleSheet(QStringLiteral("QFrame#%1 { background: #F3F0EA; border-radius: 20px; }").arg(objectName));
    auto* steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(4, 4, 4, 4);
    steps->setSpacing(4);
    steps->addWidget(minus);
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setMinimumWidth(26);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(quantity);
    steps->addWidget(quantity);
    steps->addWidget(plus);
    return stepper;
}

}  // namespace tillora
