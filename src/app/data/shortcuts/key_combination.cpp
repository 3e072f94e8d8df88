#include "data/shortcuts/key_combination.h"

#include <QKeyEvent>

namespace tillora {

namespace {

constexpr Qt::KeyboardModifiers kCompared =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// The key as the layout-free key it was pressed on. On Windows the virtual
// key of a letter or main-keyboard digit is the upper-case ASCII code of
// that key whatever the layout and Shift; X11 gives the symbol, which agrees
// for those codes. Qt's own key() follows the text (Shift+1 is "!").
int pressedKey(const QKeyEvent& event)
{
    const quint32 virtualKey = event.nativeVirtualKey();
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return int(virtualKey);
    if (event.key() == Qt::Key_Backtab)
        return Qt::Key_Tab;
    return event.key();
}

}  // namespace

bool KeyCombination::matches(const QKeyEvent& event) const
{
    if (event.modifiers().testFlag(Qt::KeypadModifier))
        return false;
    Qt::KeyboardModifiers wanted;
    wanted.setFlag(Qt::ControlModifier, ctrl);
    wanted.setFlag(Qt::ShiftModifier, shift);
    wanted.setFlag(Qt::AltModifier, alt);
    wanted.setFlag(Qt::MetaModifier, meta);
    return (event.modifiers() & kCompared) == wanted && pressedKey(event) == key;
}

}  // namespace tillora
