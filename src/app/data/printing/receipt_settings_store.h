#pragma once

#include <qcoro/qcorotask.h>

#include "data/printing/receipt_design.h"

namespace tillora {

// The device's receipt design in "tillora_receipt_settings.json".
class ReceiptSettingsStore {
public:
    static constexpr auto fileName = "tillora_receipt_settings.json";

    // The stored design; the defaults for a missing file and for any damage
    // (not JSON, not an object, a typed key of the wrong kind). Never fails.
    QCoro::Task<ReceiptDesign> load() const;
    // Replaces the file with the design's compact JSON, atomically and at
    // once, so saves land in the order they are made. A failed write is
    // noted in the log and otherwise ignored.
    QCoro::Task<> save(ReceiptDesign design) const;
};

}  // namespace tillora
