#include "plugin_registration.h"

#include <QString>

#include "dialogs/qt_file_dialog_service.h"
#include "plugin_registrar.h"
#include "printing/qt_printing_service.h"

namespace tillora {

namespace {

struct Plugin {
    const char* registrarName;
    // Fills the plug-in's slot in the registrar; none while the service is
    // still to be built, and its slot stays empty.
    void (*registerWith)(platform::PluginRegistrar& registrar);
};

void registerFileDialogs(platform::PluginRegistrar& registrar)
{
    registrar.fileDialogs = std::make_shared<platform::QtFileDialogService>();
}

void registerPrinting(platform::PluginRegistrar& registrar)
{
    registrar.printing = std::make_shared<platform::QtPrintingService>();
}

constexpr Plugin kPlugins[] = {
    {"tillora/connectivity", nullptr},
    {"tillora/file_dialogs", &registerFileDialogs},
    {"tillora/printing", &registerPrinting},
    {"tillora/sqlite", nullptr},
    {"tillora/url_launcher", nullptr},
};

}  // namespace

void registerPlugins(platform::PluginRegistrar& registrar)
{
    for (const Plugin& plugin : kPlugins) {
        if (!plugin.registerWith)
            continue;
        plugin.registerWith(registrar);
        registrar.noteRegistered(QString::fromLatin1(plugin.registrarName));
    }
}

}  // namespace tillora
