#pragma once

#include <optional>

#include <QStringList>

namespace tillora {

// What an edge-server process is started with; no port means the default.
struct EdgeLaunch {
    std::optional<int> port;

    friend bool operator==(const EdgeLaunch&, const EdgeLaunch&) = default;
};

inline constexpr int kDefaultEdgePort = 8788;

// "--edge" among the arguments (the port after "--port"), else TILLORA_EDGE
// set to anything but "", "0" or "false" in any case (its value is the port
// when it is a whole number); else none.
std::optional<EdgeLaunch> edgeArgs(const QStringList& arguments);

}  // namespace tillora
