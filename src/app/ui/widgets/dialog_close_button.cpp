/*
 * Builds a flat tool button wired to the panel's dismiss(); it has no parent yet, so the caller
 * must put it in a layout or otherwise own it.
 */
#include "ui/widgets/dialog_close_button.h"

#include <QToolButton>

#include "ui/overlay/overlay_panel.h"
#include "ui/theme_colors.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

QToolButton* makeDialogCloseButton(OverlayPanel& panel, const QString& objectName)
{
    auto* close = new QToolButton;
    close->setObjectName(objectName);
    close->setAutoRaise(true);
    close->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("close")), 20, colors::color(colors::ink), 2.0)));
    close->setIconSize(QSize(20, 20));
    close->setMinimumSize(44, 44);
    close->setCursor(Qt::PointingHandCursor);
    // The panel is the receiver, so Qt drops the connection if it is destroyed before the button.
    QObject::connect(close, &QToolButton::clicked, &panel, &OverlayPanel::dismiss);
    return close;
}

}  // namespace tillora
