#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The restaurant's kitchens as "pos/kitchens" lists them, seeded on first
// use: Grill (categories 1, 2) and Cold kitchen (3) print on one device,
// "kitchen-grill"; Bar (4, 5) on back-office printer 12; Pastry, on device
// "kitchen-pastry" and printer 13, lists no categories. A test may change
// or replace the list.
Json& kitchenRecords(CloudState& state);

namespace kitchens {
inline constexpr auto kGrillDevice = "kitchen-grill";
inline constexpr auto kPastryDevice = "kitchen-pastry";
inline constexpr qint64 kBarPrinterId = 12;
inline constexpr qint64 kPastryPrinterId = 13;
}  // namespace kitchens

}  // namespace tillora::cloud
