// The key table, the window's key translation, the key ring, the key-press
// path and the key poll.
#include "platform/platform.h"

namespace morvane {

namespace {

constexpr std::uint16_t ext(int scan) { return static_cast<std::uint16_t>(scan * 256); }
constexpr std::uint16_t none = 0;

// One key of the main block as the PC BIOS reports it: the character it
// gives alone and with Shift, and its Ctrl and Alt codes.
struct MainKey {
    std::uint8_t scan;
    char unshifted, shifted;
    std::uint16_t ctrl, alt;
};

// The keys other than the letters. Ctrl codes below 256 are characters.
constexpr MainKey main_keys[] = {
    {0x01, 27, 27, 27, ext(0x01)},                 // Esc
    {0x02, '1', '!', none, ext(0x78)},
    {0x03, '2', '@', ext(0x03), ext(0x79)},
    {0x04, '3', '#', none, ext(0x7A)},
    {0x05, '4', '$', none, ext(0x7B)},
    {0x06, '5', '%', none, ext(0x7C)},
    {0x07, '6', '^', 30, ext(0x7D)},
    {0x08, '7', '&', none, ext(0x7E)},
    {0x09, '8', '*', none, ext(0x7F)},
    {0x0A, '9', '(', none, ext(0x80)},
    {0x0B, '0', ')', none, ext(0x81)},
    {0x0C, '-', '_', 31, ext(0x82)},
    {0x0D, '=', '+', none, ext(0x83)},
    {0x0E, 8, 8, 127, ext(0x0E)},                  // Backspace
    {0x1A, '[', '{', 27, ext(0x1A)},
    {0x1B, ']', '}', 29, ext(0x1B)},
    {0x1C, 13, 13, 10, ext(0x1C)},                 // Enter
    {0x27, ';', ':', none, ext(0x27)},
    {0x28, '\'', '"', none, ext(0x28)},
    {0x29, '`', '~', none, ext(0x29)},
    {0x2B, '\\', '|', 28, ext(0x2B)},
    {0x33, ',', '<', none, ext(0x33)},
    {0x34, '.', '>', none, ext(0x34)},
    {0x35, '/', '?', none, ext(0x35)},
    {0x39, ' ', ' ', ' ', none},                   // Space
};

// The letters in alphabet order with their scan codes.
constexpr std::uint8_t letter_scans[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n-z
};

// The extended keys the window reports, with the BIOS codes they give
// alone, with Shift, with Ctrl and with Alt.
struct ExtendedKey {
    std::uint8_t scan, shift, ctrl, alt;
};

constexpr ExtendedKey extended_keys[] = {
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // Page Up
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // Page Down
    {0x52, 0x52, 0x92, 0xA2},  // Insert
    {0x53, 0x53, 0x93, 0xA3},  // Delete
};

std::array<KeyRecord, 512> make_key_table() {
    std::array<KeyRecord, 512> table{};
    // Shift and Caps Lock are applied before a character arrives, so the
    // record of each character gives that character alone and with Shift.
    auto put_character = [&table](unsigned char c, std::uint8_t scan, std::uint16_t ctrl, std::uint16_t alt) {
        table[c] = KeyRecord{scan, c, c, ctrl, alt};
    };
    for (const MainKey& k : main_keys) {
        put_character(static_cast<unsigned char>(k.unshifted), k.scan, k.ctrl, k.alt);
        put_character(static_cast<unsigned char>(k.shifted), k.scan, k.ctrl, k.alt);
    }
    table[9] = KeyRecord{0x0F, 9, ext(0x0F), ext(0x94), none};  // Tab; Shift+Tab is back-tab
    for (int i = 0; i < 26; ++i) {
        const std::uint8_t scan = letter_scans[i];
        const auto ctrl = static_cast<std::uint16_t>(i + 1);
        put_character(static_cast<unsigned char>('a' + i), scan, ctrl, ext(scan));
        put_character(static_cast<unsigned char>('A' + i), scan, ctrl, ext(scan));
    }
    auto put_extended = [&table](std::uint8_t scan, std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
        table[256 + scan] = KeyRecord{scan, ext(scan), ext(shift), ext(ctrl), ext(alt)};
    };
    for (int i = 0; i < 10; ++i) {  // F1 to F10
        put_extended(static_cast<std::uint8_t>(0x3B + i), static_cast<std::uint8_t>(0x54 + i),
                     static_cast<std::uint8_t>(0x5E + i), static_cast<std::uint8_t>(0x68 + i));
    }
    for (const ExtendedKey& k : extended_keys) put_extended(k.scan, k.shift, k.ctrl, k.alt);
    return table;
}

// The flag of a modifier code, in a KeyModifiers or a const one.
template <typename Modifiers>
auto& modifier_of(Modifiers& m, int code) {
    if (code == key_code::shift) return m.shift;
    if (code == key_code::ctrl) return m.ctrl;
    return m.alt;
}

std::atomic<bool>& lock_of(KeyModifiers& m, int code) {
    if (code == key_code::caps_lock) return m.caps_lock;
    if (code == key_code::num_lock) return m.num_lock;
    return m.scroll_lock;
}

// The main thread's side of the ring: it alone moves the tail.
void push_key(KeyboardRing& ring, std::uint8_t character, std::uint8_t scan) {
    const int tail = ring.tail.load(std::memory_order_relaxed);
    const int next = (tail + 1) % static_cast<int>(ring.slots.size());
    if (next == ring.head.load(std::memory_order_acquire)) return;  // full: one slot stays free
    ring.slots[tail].character.store(character, std::memory_order_relaxed);
    ring.slots[tail].scan.store(scan, std::memory_order_relaxed);
    ring.tail.store(next, std::memory_order_release);
}

}  // namespace

const std::array<KeyRecord, 512> key_table = make_key_table();

int special_key_code(int key) {
    if (key >= special_key::f1 && key <= special_key::f10) return key_code::extended(0x3B + key - special_key::f1);
    switch (key) {
        case special_key::f11: return key_code::extended(0x85);
        case special_key::f12: return key_code::extended(0x86);
        case special_key::home: return key_code::extended(0x47);
        case special_key::up: return key_code::extended(0x48);
        case special_key::page_up: return key_code::extended(0x49);
        case special_key::left: return key_code::extended(0x4B);
        case special_key::right: return key_code::extended(0x4D);
        case special_key::end: return key_code::extended(0x4F);
        case special_key::down: return key_code::extended(0x50);
        case special_key::page_down: return key_code::extended(0x51);
        case special_key::insert: return key_code::extended(0x52);
        case special_key::delete_key: return key_code::extended(0x53);  // the keypad's Delete
        case special_key::shift_left:
        case special_key::shift_right: return key_code::shift;
        case special_key::ctrl_left:
        case special_key::ctrl_right: return key_code::ctrl;
        case special_key::alt_left:
        case special_key::alt_right: return key_code::alt;
        case special_key::num_lock: return key_code::num_lock;
        default: return 0;
    }
}

int ctrl_character(unsigned char plain, bool enter, bool backspace) {
    if (enter) return 10;
    if (backspace) return 127;
    if ((plain >= 'a' && plain <= 'z') || (plain >= 'A' && plain <= 'Z')) return (plain | 0x20) - 'a' + 1;
    return plain;
}

int character_code(int character, bool ctrl, bool shift) {
    if (ctrl) {
        if (character == 10) return 13;
        if (character >= 1 && character <= 26) return (shift ? 'A' : 'a') + character - 1;
    }
    if (character == 127) return key_code::extended(0x53);
    return character;
}

bool Platform::record_key_state(int code) {
    if (is_modifier_key(code)) {
        modifier_of(modifiers, code).store(true);
        return true;
    }
    if (is_lock_key(code)) {
        std::atomic<bool>& lock = lock_of(modifiers, code);
        lock.store(!lock.load());  // the housekeeping sync corrects it from the system
        return true;
    }
    return false;
}

void Platform::on_key_press_while_box_shown(int code) {
    if (record_key_state(code)) return;
    if (ends_the_program(code)) handle_control_key(code);
}

void Platform::on_key_press(int code) {
    if (handle_control_key(code) || record_key_state(code)) return;

    const KeyRecord* record;
    bool passes_unchanged;
    if (code >= 0 && code < 256) {
        record = &key_table[static_cast<std::size_t>(code)];
        passes_unchanged = record->scan_code == 0;
    } else if (code >= 256 && code < 0x10000 && code % 256 == 0) {
        record = &key_table[256 + static_cast<std::size_t>(code / 256)];
        passes_unchanged = record->plain == 0;
    } else {
        return;  // pause or break codes not taken above
    }
    if (passes_unchanged) {
        if (code < 256)
            push_key(keyboard_ring, static_cast<std::uint8_t>(code), 0);
        else
            push_key(keyboard_ring, 0, static_cast<std::uint8_t>(code / 256));
        return;
    }
    // Each modifier read once; a later choice overrides an earlier one.
    std::uint16_t value = record->plain;
    if (modifiers.shift.load()) value = record->shift;
    if (modifiers.ctrl.load()) value = record->ctrl;
    if (modifiers.alt.load()) value = record->alt;
    if (value == 0) return;
    if (value >= 256)
        push_key(keyboard_ring, 0, static_cast<std::uint8_t>(value / 256));
    else
        push_key(keyboard_ring, static_cast<std::uint8_t>(value), record->scan_code);
}

void Platform::on_key_release(int code) {
    if (is_modifier_key(code)) modifier_of(modifiers, code).store(false);
}

bool Platform::modifier_held(int code) const { return is_modifier_key(code) && modifier_of(modifiers, code).load(); }

void Platform::sync_lock_keys() {
    const LockKeyStates states = host.lock_key_states();
    modifiers.caps_lock.store(states.caps_lock);
    modifiers.num_lock.store(states.num_lock);
    modifiers.scroll_lock.store(states.scroll_lock);
}

Text Platform::read_key() {
    if (error_pending()) return {};
    host.yield();
    KeyboardRing& ring = keyboard_ring;
    const int head = ring.head.load(std::memory_order_relaxed);  // only this thread moves it
    if (head == ring.tail.load(std::memory_order_acquire)) return {};
    const auto c = static_cast<char>(ring.slots[head].character.load(std::memory_order_relaxed));
    const auto s = static_cast<char>(ring.slots[head].scan.load(std::memory_order_relaxed));
    Text key = (c != 0 || s == 0) ? Text(1, c) : Text{'\0', s};
    ring.head.store((head + 1) % static_cast<int>(ring.slots.size()), std::memory_order_release);
    return key;
}

void Platform::empty_keyboard_ring() {
    keyboard_ring.head.store(0, std::memory_order_release);
    keyboard_ring.tail.store(0, std::memory_order_release);
}

}  // namespace morvane
