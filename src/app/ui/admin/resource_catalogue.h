#pragma once

#include <vector>

#include "ui/admin/resource_def.h"

namespace tillora {

// The twenty-four resources of the generic back-office entries, in menu
// order, built anew on each call (the menu table builds them once).
std::vector<ResourceDefRef> menuResources();

// The forms behind the categories and the suppliers screens; no menu entry
// and no generic list of their own. Built on first use, then shared.
const ResourceDefRef& categoriesResource();
const ResourceDefRef& suppliersResource();

}  // namespace tillora
