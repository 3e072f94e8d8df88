#pragma once

#include "data/app_keys.h"
#include "ui/overlay/overlay_host.h"

namespace tillora {

// The root overlay host of the application frame: code outside any screen
// opens dialogs and laid-over pages through it. It refers to nothing until
// the frame is running. The notice key beside it is `tilloraMessengerKey`.
inline GlobalKey<OverlayHost> tilloraNavigatorKey;

// The overlay host that holds `context`, else the root one (null when no
// frame is running): where a screen opens its dialogs and notices.
OverlayHost* overlayHostFor(const QWidget* context);

}  // namespace tillora
