#pragma once

#include <variant>

#include <QStringList>

#include "data/customer_display_launch.h"
#include "data/edge_launch.h"

namespace tillora {

// The till, the default role.
struct TillLaunch {
    friend bool operator==(const TillLaunch&, const TillLaunch&) = default;
};

// One role per process for its whole life.
using ProcessRole = std::variant<TillLaunch, CustomerDisplayLaunch, EdgeLaunch>;

// First match wins: edge, then a customer display from the arguments or the
// environment, then one from a fresh request file, else the till. The request
// file is read (and so deleted) only when nothing before it matched; a display
// from its arguments removes the request made for its own cart. Needs the
// support folder decided.
ProcessRole chooseProcessRole(const QStringList& arguments);

}  // namespace tillora
