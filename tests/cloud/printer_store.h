#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The cloud's printer records (the back office's "printers"): each with
// "id", "name", "branch_id", "is_active" and an "options" object holding
// "printvane_id" and "paper_size". Kept under data["printers"]; the
// printer set-up area reads and changes the same records.
namespace printer_state {

Json& printers(CloudState& state);
Json& printers(Json& data);  // the same, for seeding a restaurant's document

}  // namespace printer_state

}  // namespace tillora::cloud
