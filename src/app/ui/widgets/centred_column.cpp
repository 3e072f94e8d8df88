/*
 * Builds a scroll area whose content is stretched on all four sides of the column, which keeps it
 * centred while there is room to spare.
 */
#include "ui/widgets/centred_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

QScrollArea* centredColumn(QWidget* column, QWidget* page, QBoxLayout** margins)
{
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("page_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* down = new QVBoxLayout(content);
    down->setContentsMargins(16, 32, 16, 32);
    down->addStretch(1);
    auto* across = new QHBoxLayout;
    across->addStretch(1);
    // The weight of 100 against 1 lets the column grow to its maximum width; the two side
    // stretches then share what is left equally.
    across->addWidget(column, 100);
    across->addStretch(1);
    down->addLayout(across);
    down->addStretch(1);
    scroll->setWidget(content);
    if (margins)
        *margins = down;
    return scroll;
}

}  // namespace tillora
