#pragma once

#include <optional>
#include <vector>

#include "data/printing/receipt_printer.h"
#include "state/state.h"

namespace tillora {

// The printer list read at start-up; nothing unless the start-up puts the
// result of PrinterStore::load here.
inline const state::Provider<std::optional<std::vector<ReceiptPrinter>>> initialPrintersProvider(
    [](state::Ref&) -> std::optional<std::vector<ReceiptPrinter>> { return std::nullopt; },
    {.name = "initialPrintersProvider"});

}  // namespace tillora
