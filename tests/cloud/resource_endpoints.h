#pragma once

#include <string>
#include <vector>

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The back office's generic collections: GET path ("page", "per_page",
// "search", with a "pagination" object), POST path, PUT path/{id} and
// DELETE path/{id}, each behind the bearer token. A record lives in one
// place: branches in data["branches"], customers with the sync area's,
// printers in the printer store, roles in data["roles"] (shown as role
// objects), users in data["users"] (never showing a password or token); the
// other collections under data["resources"].
namespace resource_state {

// The collection paths the generic endpoints serve, in the back office's order.
const std::vector<std::string>& paths();

// The stored records of a collection kept under data["resources"] (not
// branches, customers, printers, roles or users), for tests to seed and read.
Json& records(CloudState& state, const std::string& path);

}  // namespace resource_state

// Seeds the demo restaurant's collections in the shapes the back office
// reads: related records as objects, money objects, translated names, and
// more than thirty floors and zones so that those span pages.
void seedResources(Json& data);

}  // namespace tillora::cloud
