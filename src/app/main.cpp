#include "app_entry.h"
#include "ui/app_root.h"

extern "C" __attribute__((visibility("default"))) QWidget* tillora_app_start(const TilloraAppLaunch* launch)
{
    if (!launch)
        return nullptr;
    return new tillora::AppRoot();
}
