#include "ui/admin/list_parts.h"

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

QScrollArea* scrolling(QWidget* inside)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inside);
    return scroll;
}

QWidget* centredRing(ProgressRing* ring)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return page;
}

QToolButton* barIconButton(const QString& name, char16_t glyph)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setIcon(glyphIcon(glyph, colors::color(colors::ink)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void makeFloatingAdd(QPushButton* button, const QString& name)
{
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("fab"));
    button->setIcon(glyphIcon(glyphs::add, colors::color(colors::white)));
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    button->hide();
}

}  // namespace tillora
