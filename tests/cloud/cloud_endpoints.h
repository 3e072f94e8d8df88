#pragma once

#include "cloud/cloud_routes.h"

namespace tillora::cloud {

// Registers every endpoint the stand-in cloud serves.
void registerCloudEndpoints(CloudRoutes& routes);

// One function per area, each in its own file.
void registerMediaEndpoints(CloudRoutes& routes);
void registerAccountEndpoints(CloudRoutes& routes);
void registerSyncEndpoints(CloudRoutes& routes);
void registerRegisterViewerEndpoints(CloudRoutes& routes);
void registerCartEndpoints(CloudRoutes& routes);
// The customer display's cart stream and promotions, by cart token.
void registerCustomerDisplayEndpoints(CloudRoutes& routes);
void registerRegisterEndpoints(CloudRoutes& routes);
void registerOfflineNumberEndpoints(CloudRoutes& routes);
// Orders as the cloud keeps them (order_endpoints.h).
void registerOrderEndpoints(CloudRoutes& routes);
// Line actions, voids, status and print options of those orders.
void registerOrderActionEndpoints(CloudRoutes& routes);
// The table plan's actions (table_endpoints.h).
void registerTableEndpoints(CloudRoutes& routes);
void registerNotificationEndpoints(CloudRoutes& routes);
void registerShortcutEndpoints(CloudRoutes& routes);
// "settings/<tab>" and its update (settings_endpoints.h).
void registerSettingsEndpoints(CloudRoutes& routes);
// "printers/sync"; the printer records themselves are the generic collection's.
void registerPrinterEndpoints(CloudRoutes& routes);
void registerEdgeEndpoints(CloudRoutes& routes);
void registerKitchenEndpoints(CloudRoutes& routes);
// The back office's products: the list, one product, the form meta, create,
// update and delete (product_endpoints.cpp).
void registerProductEndpoints(CloudRoutes& routes);
// GET "categories/{id}"; the list with every translation is categoryListOr.
void registerCategoryEndpoints(CloudRoutes& routes);
// The back office's expenses and their payments (expense_endpoints.h).
void registerExpenseEndpoints(CloudRoutes& routes);
// A supplier with its summary, its purchases and their payments (supplier_endpoints.h).
void registerSupplierEndpoints(CloudRoutes& routes);
// The back office's generic collections; after every area with routes of its
// own, since the first match wins.
void registerResourceEndpoints(CloudRoutes& routes);

}  // namespace tillora::cloud
