/*
 * Climbs from the widget itself to the nearest overlay host; a null context goes straight to the
 * root key.
 */
#include "ui/app_keys.h"

namespace tillora {

OverlayHost* overlayHostFor(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<OverlayHost*>(const_cast<QWidget*>(w)))
            return host;
    }
    return tilloraNavigatorKey.currentState();
}

}  // namespace tillora
