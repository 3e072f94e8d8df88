#pragma once

#include <memory>
#include <vector>

#include <QString>

namespace tillora::platform {

// The native services the runner registers for the application. Each is
// defined by the area that builds it; until then its slot stays empty.
class ConnectivityService;
class FileDialogService;
class PrintingService;
class SqliteService;
class UrlLauncherService;

// Where the runner registers the native services, in this order:
// connectivity, file dialogs, printing, SQLite, opening URLs. The
// application reads them from here; the runner owns the registrar for the
// life of the process.
class PluginRegistrar {
public:
    std::shared_ptr<ConnectivityService> connectivity;
    std::shared_ptr<FileDialogService> fileDialogs;
    std::shared_ptr<PrintingService> printing;
    std::shared_ptr<SqliteService> sqlite;
    std::shared_ptr<UrlLauncherService> urlLauncher;

    // The name under which a plug-in registered, once it has; in order.
    void noteRegistered(const QString& name) { registered_.push_back(name); }
    const std::vector<QString>& registered() const { return registered_; }

private:
    std::vector<QString> registered_;
};

}  // namespace tillora::platform
