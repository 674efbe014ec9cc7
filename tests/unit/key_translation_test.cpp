#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"

namespace morvane {
namespace {

// A character key as the window sees it: without Ctrl the character it was
// given (Shift and the locks applied); with Ctrl the key that the key hook
// says it was (its character without Ctrl, and whether it was Enter or
// Backspace).
struct CharacterCase {
    const char* press;
    unsigned char character;
    bool ctrl, shift, enter, backspace;
    int code;  // for on_key_press
};

int window_code(const CharacterCase& c) {
    const int character = c.ctrl ? ctrl_character(c.character, c.enter, c.backspace) : c.character;
    return character_code(character, c.ctrl, c.shift);
}

TEST(KeyTranslation, CharacterKeys) {
    constexpr bool no = false, yes = true;
    const int extended_delete = key_code::extended(0x53);
    const std::vector<CharacterCase> cases = {
        {"a", 'a', no, no, no, no, 'a'},
        {"Shift+a", 'A', no, yes, no, no, 'A'},
        {"a with Caps Lock", 'A', no, no, no, no, 'A'},
        {"Shift+a with Caps Lock", 'a', no, yes, no, no, 'a'},
        // With Ctrl the letter goes on, and on_key_press makes its control byte.
        {"Ctrl+a", 'a', yes, no, no, no, 'a'},
        {"Ctrl+z", 'z', yes, no, no, no, 'z'},
        {"Ctrl+Shift+a", 'A', yes, yes, no, no, 'A'},
        {"Ctrl+a with Caps Lock", 'A', yes, no, no, no, 'a'},
        {"Ctrl+Shift+z with Caps Lock", 'z', yes, yes, no, no, 'Z'},
        // The hook did not see the press: the control byte the window was given.
        {"Ctrl+a, unseen", 1, yes, no, no, no, 'a'},
        {"Ctrl+m, which X gives as Enter's 13", 'm', yes, no, no, no, 'm'},
        {"Enter", 13, no, no, no, no, 13},
        {"Ctrl+Enter", 13, yes, no, yes, no, 13},
        {"Ctrl+h, which X gives as Backspace's 8", 'h', yes, no, no, no, 'h'},
        {"Backspace", 8, no, no, no, no, 8},
        {"Ctrl+Backspace", 8, yes, no, no, yes, extended_delete},
        {"Delete as a character", 127, no, no, no, no, extended_delete},
        {"Ctrl+Space", ' ', yes, no, no, no, ' '},
        {"Ctrl+2", '2', yes, no, no, no, '2'},
        {"Ctrl+[", '[', yes, no, no, no, '['},
        {"Escape", 27, no, no, no, no, 27},
    };
    for (const CharacterCase& c : cases) EXPECT_EQ(window_code(c), c.code) << c.press;
}

TEST(KeyTranslation, KeysWithoutACharacter) {
    struct Case {
        const char* key;
        int number;
        int code;
    };
    const std::vector<Case> cases = {
        {"F1", special_key::f1, key_code::extended(0x3B)},
        {"F5", special_key::f1 + 4, key_code::extended(0x3F)},
        {"F10", special_key::f10, key_code::extended(0x44)},
        {"F11", special_key::f11, key_code::extended(0x85)},
        {"F12", special_key::f12, key_code::extended(0x86)},
        {"Left", special_key::left, key_code::extended(0x4B)},
        {"Up", special_key::up, key_code::extended(0x48)},
        {"Right", special_key::right, key_code::extended(0x4D)},
        {"Down", special_key::down, key_code::extended(0x50)},
        {"Page Up", special_key::page_up, key_code::extended(0x49)},
        {"Page Down", special_key::page_down, key_code::extended(0x51)},
        {"Home", special_key::home, key_code::extended(0x47)},
        {"End", special_key::end, key_code::extended(0x4F)},
        {"Insert", special_key::insert, key_code::extended(0x52)},
        {"Delete", special_key::delete_key, key_code::extended(0x53)},
        {"left Shift", special_key::shift_left, key_code::shift},
        {"right Shift", special_key::shift_right, key_code::shift},
        {"left Ctrl", special_key::ctrl_left, key_code::ctrl},
        {"right Ctrl", special_key::ctrl_right, key_code::ctrl},
        {"left Alt", special_key::alt_left, key_code::alt},
        {"right Alt", special_key::alt_right, key_code::alt},
        {"Num Lock", special_key::num_lock, key_code::num_lock},
        {"the keypad's 5", 110, 0},
        {"a Windows key", 118, 0},
        {"no key", 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(special_key_code(c.number), c.code) << c.key;
}

}  // namespace
}  // namespace morvane
