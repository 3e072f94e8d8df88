#include "cloud/cloud_endpoints.h"

namespace tillora::cloud {

// Each area of the cloud adds its own register function here (declared in
// cloud_endpoints.h, written in its own file).
void registerCloudEndpoints(CloudRoutes& routes)
{
    registerMediaEndpoints(routes);
    registerAccountEndpoints(routes);
    registerSyncEndpoints(routes);
    registerRegisterViewerEndpoints(routes);
    registerCartEndpoints(routes);
    registerCustomerDisplayEndpoints(routes);
    registerRegisterEndpoints(routes);
    registerOfflineNumberEndpoints(routes);
    registerOrderEndpoints(routes);  // after the fixed "orders/…" routes of the areas above
    registerOrderActionEndpoints(routes);
    registerTableEndpoints(routes);
    registerNotificationEndpoints(routes);
    registerShortcutEndpoints(routes);
    registerSettingsEndpoints(routes);
    registerPrinterEndpoints(routes);
    registerEdgeEndpoints(routes);
    registerKitchenEndpoints(routes);
    registerProductEndpoints(routes);
    registerCategoryEndpoints(routes);
    registerExpenseEndpoints(routes);
    registerSupplierEndpoints(routes);
    registerResourceEndpoints(routes);  // last: areas with routes of their own come first
}

}  // namespace tillora::cloud
