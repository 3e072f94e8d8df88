#pragma once

#include <QScrollArea>

namespace tillora {

// The scrolling body of a dialog or sheet: no frame, the body as wide as the
// area, no sideways bar, both transparent over the panel's own surface.
inline QScrollArea* makeBodyScroll(QWidget* body, const QString& objectName = {})
{
    auto* scroll = new QScrollArea;
    if (!objectName.isEmpty())
        scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    return scroll;
}

}  // namespace tillora
