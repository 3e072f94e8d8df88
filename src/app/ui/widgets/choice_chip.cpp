/*
 * Makes a pill-shaped button whose icon and style sheet are picked once, from the selected flag.
 * The button has no parent when returned, so the caller has to place it in a layout or own it.
 */
#include "ui/widgets/choice_chip.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

QIcon dotIcon(const QColor& color)
{
    // Twice the pixels at a ratio of 2 keep the dot sharp on dense screens. The pixmap is 20 by 20
    // pixels but is painted in units of 10 by 10, so the 8-unit circle leaves a margin of 1 all
    // round.
    QPixmap pixmap(QSize(10, 10) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 8, 8));
    return QIcon(pixmap);
}

}  // namespace

QPushButton* makeChoiceChip(const QString& label, bool selected, std::optional<QColor> dot)
{
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    // Neither style sheet below tests this property, so changing it later does not switch between
    // them.
    button->setProperty("selected", selected);
    if (selected) {
        button->setIcon(glyphIcon(glyphs::check, Qt::white));
        button->setIconSize(QSize(16, 16));
    } else if (dot) {
        button->setIcon(dotIcon(*dot));
        button->setIconSize(QSize(10, 10));
    }
    button->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #0E1030; color: #FFFFFF; border: none; border-radius: 16px;"
                                                    " min-height: 32px; max-height: 32px; padding: 0 14px; min-width: 0px;"
                                                    " font-size: 13px; }")
                                   : QStringLiteral("QPushButton { background: #FFFFFF; color: #0E1030; border: 1px solid #E6E2DB;"
                                                    " border-radius: 16px; min-height: 32px; max-height: 32px; padding: 0 14px;"
                                                    " min-width: 0px; font-size: 13px; }"
                                                    "QPushButton:hover { background: #F3F0EA; }"));
    return button;
}

}  // namespace tillora
