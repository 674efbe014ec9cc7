#pragma once
// The key ring, the key table, the codes that reach on_key_press and how
// the window turns its keys into them.

#include <array>
#include <atomic>
#include <cstdint>

namespace morvane {

// Codes handed to on_key_press and on_key_release. A character is 0 to 255;
// an extended key s arrives as s * 256; the rest only change state or
// control the program.
namespace key_code {
constexpr int extended(int scan) { return scan * 256; }
constexpr int shift = 0x10001;
constexpr int ctrl = 0x10002;
constexpr int alt = 0x10003;
constexpr int caps_lock = 0x10004;
constexpr int num_lock = 0x10005;
constexpr int scroll_lock = 0x10006;
constexpr int pause = 0x10007;
constexpr int break_key = 0x10008;
}  // namespace key_code

// Shift, Ctrl and Alt: they count while held.
constexpr bool is_modifier_key(int code) {
    return code == key_code::shift || code == key_code::ctrl || code == key_code::alt;
}

// Caps Lock, Num Lock and Scroll Lock: each press turns one on or off.
constexpr bool is_lock_key(int code) {
    return code == key_code::caps_lock || code == key_code::num_lock || code == key_code::scroll_lock;
}

// The numbers that the window library (FreeGLUT) gives the keys without a
// character; the window checks them against its header.
namespace special_key {
constexpr int f1 = 1, f10 = 10, f11 = 11, f12 = 12;
constexpr int left = 100, up = 101, right = 102, down = 103;
constexpr int page_up = 104, page_down = 105, home = 106, end = 107, insert = 108;
constexpr int num_lock = 109, delete_key = 111;
constexpr int shift_left = 112, shift_right = 113, ctrl_left = 114, ctrl_right = 115;
constexpr int alt_left = 116, alt_right = 117;
}  // namespace special_key

// The code for on_key_press of a key without a character, or 0 for one the
// game never sees.
int special_key_code(int key);

// What a PC keyboard gives for a key pressed with Ctrl: a letter its
// control byte 1 to 26, Enter 10, Backspace 127, any other key its own
// character. `plain` is the key's character without Ctrl.
int ctrl_character(unsigned char plain, bool enter, bool backspace);

// The code for on_key_press of a character key; on_key_press applies the
// held Ctrl itself. `character` is what the key gives with Shift and the
// locks applied, and with Ctrl what ctrl_character gives: then a control
// byte goes back to its letter (a capital with Shift) and 10 to Enter.
// 127 becomes the extended Delete.
int character_code(int character, bool ctrl, bool shift);

// One record of the key table. A value of 0 gives no key; 256 or more gives
// the extended key value / 256; below 256 a character.
struct KeyRecord {
    std::uint8_t scan_code;
    std::uint16_t plain, shift, ctrl, alt;
};

// Records 0 to 255 for characters, 256 + s for extended key s.
extern const std::array<KeyRecord, 512> key_table;

// 16 two-byte slots, one always free. The main thread alone moves the tail,
// the game thread alone moves the head.
struct KeyboardRing {
    struct Slot {
        std::atomic<std::uint8_t> character{0};
        std::atomic<std::uint8_t> scan{0};
    };
    std::array<Slot, 16> slots{};
    std::atomic<int> head{0};
    std::atomic<int> tail{0};
};

// Which modifiers are held and which locks are on; written by the key
// callbacks and the housekeeping pass, read by the key-press path.
struct KeyModifiers {
    std::atomic<bool> shift{false}, ctrl{false}, alt{false};
    std::atomic<bool> caps_lock{false}, num_lock{false}, scroll_lock{false};
};

}  // namespace morvane
