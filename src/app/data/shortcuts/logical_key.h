#pragma once

#include <optional>

#include <QString>
#include <qnamespace.h>

namespace tillora {

// The key a binding's key name stands for, without regard to case and to
// blanks around it: "F1" to "F12", "ESCAPE"/"ESC", "ENTER"/"RETURN",
// "SPACE", "TAB", "DELETE", "BACKSPACE", "INSERT", "HOME", "END", and one
// letter a–z or digit 0–9 (the main-keyboard key). Nothing for any other
// name (F13, PageUp, "Ctrl+K", "+", an empty name).
std::optional<Qt::Key> logicalKey(const QString& name);

}  // namespace tillora
