/*
 * Hands out the printer list by reference, first replacing a missing or non-array value with an
 * empty array.
 */
#include "cloud/printer_store.h"

namespace tillora::cloud::printer_state {

Json& printers(CloudState& state)
{
    return printers(state.data);
}

Json& printers(Json& data)
{
    auto& records = data["printers"];
    if (!records.is_array())
        records = Json::array();
    return records;
}

}  // namespace tillora::cloud::printer_state
