#pragma once

#include <vector>

#include <QString>

#include "json/json.h"

namespace tillora::tables {

// What staff may do to a table from its detail, in the order the buttons
// stand: "Mark clean" (the filled one) first, then the outlined ones.
enum class TableAction { markClean, waiter, moveOrder, reserve, cancelReservation, merge, split };

// The actions the table's status, merge, order and flags allow. The cloud
// refuses what it must; nothing else is checked here.
std::vector<TableAction> tableActionsFor(const Json& table);

// The button's English text: the waiter's says "Change waiter" once a
// waiter is set.
QString tableActionLabel(TableAction action, const Json& table);

// The waiter's name at the table; empty for none.
QString waiterName(const Json& table);

// The tables of the plan reply that an order may move to: available ones
// other than `tableId`, in reply order.
std::vector<Json> moveTargets(const Json& plan, qint64 tableId);

}  // namespace tillora::tables
