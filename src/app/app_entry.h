#pragma once

#include <exception>
#include <string>
#include <vector>

class QWidget;

namespace tillora {
class Messenger;
namespace platform {
class PluginRegistrar;
}
}  // namespace tillora

// What the runner hands the application when it starts it, and the one
// symbol it looks up in the library. The runner owns everything here and
// keeps it alive until the root page is gone.
struct TilloraAppLaunch {
    std::vector<std::string> arguments;          // after the program name, in order, UTF-8
    tillora::Messenger* messenger;               // the runner answers its channels here
    const tillora::platform::PluginRegistrar* plugins;  // the native services, registered in order
};

extern "C" {
// Builds the application's root page (owned by the runner from then on);
// nullptr when the application can't start.
using TilloraAppStart = QWidget* (*)(const TilloraAppLaunch* launch);
// Takes what an event handler let escape; the runner's application object
// hands it over and goes on with the next event.
using TilloraEventFailed = void (*)(const std::exception_ptr* error);
}

inline constexpr const char* kTilloraAppStartSymbol = "tillora_app_start";
inline constexpr const char* kTilloraEventFailedSymbol = "tillora_app_event_failed";
