#pragma once

namespace tillora::platform {
class PluginRegistrar;
}

namespace tillora {

// Registers the native services with the application's registrar, in order:
// connectivity, file dialogs, printing, SQLite, opening URLs.
void registerPlugins(platform::PluginRegistrar& registrar);

}  // namespace tillora
