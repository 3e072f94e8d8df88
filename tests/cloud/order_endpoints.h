#pragma once

#include <string>

#include "cloud/cloud_money.h"
#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The restaurant's orders as the cloud keeps them, under data["cloud_orders"],
// for tests to seed and inspect and for other order routes to build on.
//
// An order: "id", "uuid", "reference_no" ("ORD-" and 1000 + id, the form the
// sync pushes get too, from the same counter), "order_number", "branch_id",
// "branch", "type", "status" and "payment_status" ({id, name, color}),
// "next_status", "products" (lines with "product_id", "name", "quantity",
// "qty", "unit_price", "tax_total", "total", "options", "note",
// "is_takeaway"), "subtotal", "taxes", "charges", "discount", "total",
// "grand_total", "due_amount", "paid_amount", "payments", "currency",
// "customer", "customer_name", "table", "register_id", "session_id",
// "notes", "scheduled_at", "created_at", "date", "time" and the flags
// "allow_edit", "allow_cancel", "allow_refund", "allow_update_status".
//
// Status moves: confirmed → preparing → ready → served → completed;
// "mark-served" goes from confirmed, preparing or ready to served.
// The lists: active (not final, not scheduled; dine-in only when asked),
// upcoming (scheduled and not final), GET orders (filters[status],
// filters[branch_id]). A 403 is a test's script (StandinCloud::scriptApi).
//
// From the register: POST orders/{token} makes an order of the token's cart
// and empties the cart; the same "uuid" again answers that order and makes
// no other. GET orders/{token}/{order}/edit puts the order's lines into the
// token's cart (its "form" names the order's table); PUT
// orders/{token}/{order}/update makes the order's lines the cart's again;
// POST orders/{order}/rounds adds lines, once per "round_uuid". Each answers "order_id", "id", "reference_no" and
// "order_number" ("payment_meta" too when "include_payment_meta" is true).
// The cart's lines as chosen are kept under "cart_lines".
namespace order_state {

Json& orders(CloudState& state);

// Stores an order made of `fields` and answers the stored order. Whatever
// `fields` leaves out is filled in: id, uuid, numbers, branch 1, type
// "takeaway", status "confirmed", no payments. "type" and "status" may be
// given as ids; money ("unit_price", "total", …) as plain numbers; a line
// may give "product_id", "name", "qty" and "unit_price" only. Totals that
// are not given are summed from the lines, taxes and charges.
//
//   order_state::addOrder(cloud.state(), {{"type", "dine_in"},
//       {"products", Json::array({{{"product_id", 1}, {"name", "Classic Burger"},
//                                  {"qty", 2}, {"unit_price", 9.5}}})}});
Json addOrder(CloudState& state, Json fields);

// The fields of an order made from a cart as the cart routes answer it
// (cart_state::cartView): its lines, money, customer and order type, over
// `fields`; give the result to addOrder.
Json fieldsFromCart(const Json& cart, Json fields);

// The stored order whose "id", "reference_no" or "order_number", as text,
// is `reference`; null when none. Valid until an order is added.
Json* find(CloudState& state, const std::string& reference);
Json* findByUuid(CloudState& state, const std::string& uuid);

// Fills in what follows from an order's lines, payments and status again
// (due amount, payment status, next status, the allow flags, …), after a
// route changed it.
void derive(Json& order);
// Money in the order's currency and precision.
CloudMoney moneyOf(const Json& order);

// An order as the three lists show it: the card's keys, with "products" as
// {count, names}.
Json listRow(const Json& order);

}  // namespace order_state

}  // namespace tillora::cloud
