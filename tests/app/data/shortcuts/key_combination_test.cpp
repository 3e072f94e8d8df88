/*
 * Checks which key presses a shortcut accepts, by building Qt key events from table rows and
 * asking KeyCombination::matches about them. Shift, Ctrl, Alt and Meta must agree exactly, a
 * keypad key differs from its main twin, and the group switch is ignored. Where a layout or Shift
 * changes the reported key, the platform's key code can still identify it.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "data/shortcuts/key_combination.h"

using namespace tillora;

namespace {

struct Press {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 virtualKey = 0;  // the platform's key code, when it gives one
    bool autoRepeat = false;
};

// The zeros around the virtual key are the native scan code and native modifiers, which these
// presses leave out.
QKeyEvent eventOf(const Press& press)
{
    return QKeyEvent(QEvent::KeyPress, press.key, press.modifiers, 0, press.virtualKey, 0, QString(),
                     press.autoRepeat);
}

TEST(KeyCombinationTest, APressMatchesItsKeyWithExactlyItsModifiers)
{
    const KeyCombination f12{.key = Qt::Key_F12};
    const KeyCombination ctrlK{.key = Qt::Key_K, .ctrl = true};
    const KeyCombination shiftTab{.key = Qt::Key_Tab, .shift = true};
    const KeyCombination ctrlShift1{.key = Qt::Key_1, .ctrl = true, .shift = true};
    const KeyCombination enter{.key = Qt::Key_Return};
    const KeyCombination metaAltHome{.key = Qt::Key_Home, .alt = true, .meta = true};
    // Left-out fields of a press mean no modifiers, no platform code and no repeat. With Ctrl+K on
    // the Arabic layout, Qt reports key 0x0646 but the code is still 'K', 0x4B, so it matches;
    // likewise Shift turns 1 into '!' while the code stays '1', 0x31. Backtab comes without a code
    // here, so it has to be recognised as Shift+Tab from Qt's key alone.
    struct Case {
        const char* what;
        KeyCombination combination;
        Press press;
        bool matches;
    } cases[] = {
        {"the key alone", f12, {Qt::Key_F12}, true},
        {"an auto-repeat is a further press", f12, {Qt::Key_F12, Qt::NoModifier, 0, true}, true},
        {"a modifier more", f12, {Qt::Key_F12, Qt::ShiftModifier}, false},
        {"another key", f12, {Qt::Key_F11}, false},
        {"Ctrl+K", ctrlK, {Qt::Key_K, Qt::ControlModifier}, true},
        {"K without Ctrl", ctrlK, {Qt::Key_K}, false},
        {"Ctrl+Shift+K is not Ctrl+K", ctrlK, {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier}, false},
        {"Ctrl+Alt+K is not Ctrl+K", ctrlK, {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier}, false},
        {"Ctrl+K on an Arabic layout (the key's text is a Arabic letter)", ctrlK,
         {0x0646, Qt::ControlModifier, 'K'}, true},
        {"Shift+Tab arrives as Backtab", shiftTab, {Qt::Key_Backtab, Qt::ShiftModifier}, true},
        {"Tab alone is not Shift+Tab", shiftTab, {Qt::Key_Tab}, false},
        {"Ctrl+Shift+1 arrives as '!' with the 1 key's code", ctrlShift1,
         {Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, '1'}, true},
        {"the main Enter", enter, {Qt::Key_Return}, true},
        {"the keypad's Enter is a key of its own", enter, {Qt::Key_Enter, Qt::KeypadModifier}, false},
        {"the keypad's 1 is not the main 1", KeyCombination{.key = Qt::Key_1}, {Qt::Key_1, Qt::KeypadModifier}, false},
        {"Num Lock off: the keypad's 7 is not Home", KeyCombination{.key = Qt::Key_Home},
         {Qt::Key_Home, Qt::KeypadModifier}, false},
        {"Meta+Alt+Home", metaAltHome, {Qt::Key_Home, Qt::MetaModifier | Qt::AltModifier}, true},
        {"Alt+Home without Meta", metaAltHome, {Qt::Key_Home, Qt::AltModifier}, false},
        {"the group switch plays no part", f12, {Qt::Key_F12, Qt::GroupSwitchModifier}, true},
    };
    for (const auto& c : cases) {
        const QKeyEvent event = eventOf(c.press);
        EXPECT_EQ(c.combination.matches(event), c.matches) << c.what;
    }
}

}  // namespace
