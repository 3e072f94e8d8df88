#pragma once

#include <qnamespace.h>

class QKeyEvent;

namespace tillora {

// A trigger key with the modifiers that must be down with it.
//
// A key press matches when its key is the trigger and the Ctrl, Shift, Alt
// and Meta keys held are exactly the four flags (no more, no fewer). Lock
// states (Num Lock, Caps Lock) play no part, and an auto-repeat of a held
// key matches like a fresh press. Letters and main-keyboard digits are
// known by their key whatever the layout or Shift gives as text (Shift+1 is
// still the 1 key; a letter key on an Arabic layout is still its Latin
// letter), and Shift+Tab is Tab with Shift. Keys of the numeric keypad are
// keys of their own: none of them is the main-keyboard digit, Enter or Home
// a binding names, so they match nothing.
struct KeyCombination {
    Qt::Key key = Qt::Key_unknown;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool matches(const QKeyEvent& event) const;

    bool operator==(const KeyCombination&) const = default;
};

}  // namespace tillora
