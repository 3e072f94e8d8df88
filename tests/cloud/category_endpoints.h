#pragma once

#include "cloud/cloud_routes.h"
#include "cloud/cloud_state.h"

namespace tillora::cloud {

namespace category_state {

// Replaces the categories with twenty that span two of the list's default
// pages of fifteen: parents on both pages (some on the other page, one that
// is not among them, two that name each other), and names as a translations
// object, a plain text, the JSON text of an object and an empty object.
void seedTwoPages(CloudState& state);

// The list's page `page` answers `status` from now on (0 lifts it).
void failPage(CloudState& state, qint64 page, int status);

}  // namespace category_state

// GET "categories" with "return_all_translations" = "true" lists the stored
// categories a page at a time with their names in every language, and with a
// "pagination" object; any other list is the generic one, `generic`.
CloudRoute categoryListOr(CloudRoute generic);

}  // namespace tillora::cloud
