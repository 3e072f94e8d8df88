#pragma once

#include "ui/admin/nav_section.h"

namespace tillora {

// The back-office menu table: every page of the signed-in till in eleven
// sections, built anew on each call. The shell builds it once.
NavSections navSections();

}  // namespace tillora
