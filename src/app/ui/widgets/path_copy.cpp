/*
 * Copies first and looks for the overlay host afterwards, so the path reaches the clipboard even
 * where there is no host to show the notice.
 */
#include "ui/widgets/path_copy.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"

namespace tillora {

void copyPathWithNotice(QWidget* origin, const QString& path, NoticeTone tone)
{
    QGuiApplication::clipboard()->setText(path);
    const Notice notice{l10nOf(origin).t(QStringLiteral("Path copied")), tone};
    if (OverlayHost* host = overlayHostFor(origin))
        host->notices()->showNotice(notice);
}

}  // namespace tillora
