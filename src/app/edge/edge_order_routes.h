#pragma once

#include "edge/edge_order_store.h"
#include "edge/edge_queue.h"
#include "edge/edge_server.h"
#include "edge/edge_staff.h"

namespace tillora {

// Everything under /edge/v1/orders: the list (GET) and a new order (POST) on
// the prefix itself; below it an order's uuid, percent-decoded, with GET,
// PUT (an edit while the order is local), POST …/queue and POST …/push, and
// POST <parent>/rounds for a round. Doubled slashes between the pieces are
// dropped; anything else answers 404 "not_found", and every path 409
// "not_configured" without a store. A new order or round whose file the
// store refuses answers 409 "order_file_refused" with its uuid. `store` (may
// be null), `staff` and the factory's targets must outlive the server.
EdgeRoute edgeOrderRoute(EdgeOrderStore* store, EdgeStaffStore& staff, EdgeCloudOrdersFactory factory = {});

// Whether the cloud's table rows (the body of the tables read) show the
// table in use: a row for it with an order, or occupied or reserved. No
// rows, or none for the table, count as in use.
bool edgeCloudHoldsTable(const Json& tablesBody, qint64 tableId);

}  // namespace tillora
