#pragma once

#include <QStringList>

class QWidget;

namespace tillora {
class Messenger;
}

// What the runner hands the application when it starts it, and the one
// symbol it looks up in the library.
struct TilloraAppLaunch {
    QStringList arguments;            // after the program name, as UTF-8 text
    tillora::Messenger* messenger;    // the runner answers its channels here
};

extern "C" {
// Builds the application's root page; nullptr when the application can't start.
using TilloraAppStart = QWidget* (*)(const TilloraAppLaunch* launch);
}

inline constexpr const char* kTilloraAppStartSymbol = "tillora_app_start";
