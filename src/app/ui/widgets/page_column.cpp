/*
 * Builds a scrolling page whose content sits in a centred column of limited width, and returns
 * that column's empty layout for the caller to fill.
 */
#include "ui/widgets/page_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tillora {

QVBoxLayout* scrollingPageColumn(QWidget* page, int maxWidth, const QMargins& margins, const QString& columnName)
{
    page->setProperty("tilloraRole", "page");
    page->setAttribute(Qt::WA_StyledBackground);

    auto* content = new QWidget;
    content->setProperty("tilloraRole", "page");
    content->setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(margins);
    auto* columnWidget = new QWidget;
    columnWidget->setObjectName(columnName);
    columnWidget->setMaximumWidth(maxWidth);
    outer->addStretch();
    // The column takes the width up to maxWidth and the stretches share the rest: with 1000
    // available and a maximum of 720, 140 stays free on each side.
    outer->addWidget(columnWidget, 100);
    outer->addStretch();
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The page must not have a layout yet, as Qt does not replace an existing one.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return column;
}

}  // namespace tillora
