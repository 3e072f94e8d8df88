/*
 * Checks from one table which texts logicalKey turns into a Qt key and which it refuses with
 * nullopt. A single loop turns every UTF-8 name into a QString and compares the result with the
 * key beside it.
 */
#include <gtest/gtest.h>

#include "data/shortcuts/logical_key.h"

using namespace tillora;

namespace {

TEST(LogicalKeyTest, NamesInAnyCaseAndWithBlanksAroundThem)
{
    // Case and outer blanks, tabs included, do not count: "  Esc\t" and "esc" both give
    // Key_Escape. Enter and return share Key_Return. A lone "F" is the letter key, while "F1" is a
    // function key.
    struct Case {
        const char* name;
        std::optional<Qt::Key> key;
    } cases[] = {
        {"F1", Qt::Key_F1},
        {"f5", Qt::Key_F5},
        {" F12 ", Qt::Key_F12},
        {"ESC", Qt::Key_Escape},
        {"esc", Qt::Key_Escape},
        {"  Esc\t", Qt::Key_Escape},
        {"Escape", Qt::Key_Escape},
        {"Enter", Qt::Key_Return},
        {"return", Qt::Key_Return},
        {"SPACE", Qt::Key_Space},
        {"tab", Qt::Key_Tab},
        {"Delete", Qt::Key_Delete},
        {"backspace", Qt::Key_Backspace},
        {"INSERT", Qt::Key_Insert},
        {"home", Qt::Key_Home},
        {"End", Qt::Key_End},
        {"k", Qt::Key_K},
        {"K", Qt::Key_K},
        {" a ", Qt::Key_A},
        {"z", Qt::Key_Z},
        {"F", Qt::Key_F},
        {"0", Qt::Key_0},
        {"9", Qt::Key_9},
        // Refused: beyond F12, other named keys, combinations, symbols,
        // blanks, leading zeros and letters of other alphabets.
        {"F13", std::nullopt},
        {"F0", std::nullopt},
        {"F01", std::nullopt},
        {"F+1", std::nullopt},
        {"PageUp", std::nullopt},
        {"Ctrl+K", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"é", std::nullopt},
        {"ı", std::nullopt},
        {"ك", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"AB", std::nullopt},
        {"Esc Esc", std::nullopt},
    };
    // The name is printed between quotes so that blanks in a failing row can be seen.
    for (const auto& c : cases)
        EXPECT_EQ(logicalKey(QString::fromUtf8(c.name)), c.key) << "name \"" << c.name << "\"";
}

}  // namespace
