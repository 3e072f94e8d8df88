#include "app_entry.h"

#include <QApplication>

#include "data/platform_messenger.h"
#include "ui/app_root.h"
#include "ui/theme.h"

extern "C" __attribute__((visibility("default"))) QWidget* tillora_app_start(const TilloraAppLaunch* launch)
{
    if (!launch || !launch->messenger)
        return nullptr;
    // Fonts and component styles are set once for the whole process.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        tillora::applyTilloraTheme(*application);
    return new tillora::AppRoot({tillora::platformMessengerProvider.overrideWithValue(launch->messenger)});
}
