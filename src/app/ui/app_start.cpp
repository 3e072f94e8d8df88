#include "ui/app_start.h"

#include <variant>


#include "app_entry.h"
#include "async/blocking_wait.h"
#include "data/branch_store.h"
#include "data/diagnostics.h"
#include "data/file_dialogs_provider.h"
#include "data/locale_store.h"
#include "data/platform_messenger.h"
#include "data/pos/photo_cache.h"
#include "data/printing/initial_printers_provider.h"
#include "data/printing/printer_store.h"
#include "data/printing/printing_service_provider.h"
#include "data/process_role.h"
#include "data/qt_message_log.h"
#include "data/support_folder.h"
#include "data/tenant_base_url.h"
#include "data/tenant_store.h"
#include "edge/edge_entrypoint.h"
#include "edge/window/edge_app.h"
#include "plugin_registrar.h"
#include "ui/app_root.h"
#include "ui/role_page.h"
#include "ui/screens/customer_display_screen.h"
#include "ui/support_root_blocked_app.h"

namespace tillora {

namespace {

// Which tag an escaped event failure gets; only the till has a handler of
// its own for them.
QString eventFailureTag = kUncaughtTag;

QWidget* startFailedPage()
{
    const auto log = Diagnostics::logPath();
    return new RolePage(QStringLiteral("Tillora could not start"),
                        log ? QStringLiteral("The diagnostics log has the details: %1").arg(*log)
                            : QStringLiteral("The diagnostics log could not be written."));
}

}  // namespace

std::vector<state::Override> runnerOverrides(const TilloraAppLaunch& launch)
{
    std::vector<state::Override> overrides{platformMessengerProvider.overrideWithValue(launch.messenger)};
    if (launch.plugins && launch.plugins->fileDialogs)
        overrides.push_back(fileDialogsProvider.overrideWithValue(launch.plugins->fileDialogs));
    if (launch.plugins && launch.plugins->printing)
        overrides.push_back(printingServiceProvider.overrideWithValue(launch.plugins->printing));
    return overrides;
}

QWidget* startApplication(const QStringList& arguments, std::vector<state::Override> runnerOverrides)
{
    try {
        if (auto blocked = initializeSupportRoot())
            return new SupportRootBlockedApp(*blocked);
        return std::visit(
            [&](const auto& launch) -> QWidget* {
                using Launch = std::decay_t<decltype(launch)>;
                if constexpr (std::is_same_v<Launch, EdgeLaunch>)
                    return bootstrapEdge(launch);
                else if constexpr (std::is_same_v<Launch, CustomerDisplayLaunch>)
                    return bootstrapCustomerDisplay(launch, std::move(runnerOverrides));
                else
                    return bootstrapTill(std::move(runnerOverrides));
            },
            chooseProcessRole(arguments));
    } catch (...) {
        Diagnostics::record(std::current_exception(), std::nullopt, kUncaughtTag);
        try {
            return startFailedPage();
        } catch (...) {
            return nullptr;
        }
    }
}

QWidget* bootstrapTill(std::vector<state::Override> overrides)
{
    Diagnostics::init(DiagnosticsRole::pos);
    // Qt's warnings stand where the toolkit's own error reports would; the
    // escaped event failures get the till's own tag.
    routeQtMessagesToDiagnostics();
    eventFailureTag = kPlatformTag;

    // Each load gives nothing (or the empty list) for a missing or bad file.
    // They finish without waiting on anything; should one ever wait, the
    // root still starts only after the last of them.
    const auto tenant = TenantStore::load();
    const auto locale = LocaleStore::load();
    auto printers = blockingWait(PrinterStore().load());
    const auto branch = BranchStore::load();
    // The one step that can fail; what it throws ends the start as "uncaught".
    blockingWait(PhotoCache().init());

    overrides.push_back(initialTenantSlugProvider.overrideWithValue(tenant));
    overrides.push_back(initialLocaleProvider.overrideWithValue(locale));
    overrides.push_back(initialPrintersProvider.overrideWithValue(std::move(printers)));
    overrides.push_back(initialSelectedBranchProvider.overrideWithValue(branch));
    overrides.push_back(tenantBaseUrlOverride());
    return new AppRoot(std::move(overrides));
}

QWidget* bootstrapCustomerDisplay(const CustomerDisplayLaunch& launch, std::vector<state::Override> overrides)
{
    Diagnostics::init(DiagnosticsRole::customerDisplay);
    eventFailureTag = kUncaughtTag;
    // Nothing is read from files: the till passed what the display needs.
    overrides.push_back(initialTenantSlugProvider.overrideWithValue(launch.tenantSlug));
    overrides.push_back(initialLocaleProvider.overrideWithValue(launch.locale));
    overrides.push_back(tenantBaseUrlOverride());
    return new CustomerDisplayApp(launch.cartId, std::move(overrides));
}

QWidget* bootstrapEdge(const EdgeLaunch& launch)
{
    Diagnostics::init(DiagnosticsRole::edge);
    eventFailureTag = kUncaughtTag;
    // The window step: the status window owns the running edge, so it lives
    // as long as the process does.
    return new EdgeApp(startEdge(launch));
}

void recordEventFailure(std::exception_ptr error) noexcept
{
    Diagnostics::record(std::move(error), std::nullopt, eventFailureTag);
}

}  // namespace tillora
