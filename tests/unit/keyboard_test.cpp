/*
 * Drives the keyboard side of Platform through a scripted host. Presses and releases go in through
 * on_key_press and on_key_release and are translated using the modifiers held at press time. They
 * come out of a 16-slot ring as one entry per read_key poll. The fixture empties the ring before
 * each test; its helpers hold chosen modifiers around one key, poll once, and count what still
 * waits. The tests cover the translation tables, modifiers and locks, keys that act instead of
 * queueing (full screen, program end, pause), the ring's capacity and order, and how a poll yields
 * to the host or returns early while an error is pending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using test::ScriptedHost;
using namespace std::string_literals;

// Bit flags that can be or-ed together to tell key_with which modifiers to hold; they are separate
// from the key_code values actually pressed.
enum Held { plain = 0, shift = 1, ctrl = 2, alt = 4 };

class Keyboard : public ::testing::Test {
protected:
    ScriptedHost host;
    Platform p{host};

    // Every test starts with no key waiting, so waiting() counts only what the test itself pushed.
    void SetUp() override { p.empty_keyboard_ring(); }

    // One press with the modifiers held, then what one poll gives.
    std::string key_with(int code, int held) {
        // The modifiers go down before the key and come up before the poll, so the translation
        // must use the state seen at press time, not at read time.
        hold(held, true);
        p.on_key_press(code);
        hold(held, false);
        return p.read_key();
    }

    // Presses or releases Shift, Ctrl and Alt in that fixed order, touching only those whose bit
    // is set in held; with plain it does nothing.
    void hold(int held, bool down) {
        for (int m : {key_code::shift, key_code::ctrl, key_code::alt}) {
            const bool wanted = (m == key_code::shift && (held & shift)) || (m == key_code::ctrl && (held & ctrl)) ||
                                (m == key_code::alt && (held & alt));
            if (!wanted) continue;
            if (down)
                p.on_key_press(m);
            else
                p.on_key_release(m);
        }
    }

    // Counts the entries between head and tail of the 16-slot ring; adding 16 before the modulo
    // keeps the count non-negative once tail has wrapped below head, e.g. head 14 and tail 2 give
    // (2 - 14 + 16) % 16 = 4.
    int waiting() const {
        return (p.keyboard_ring.tail.load() - p.keyboard_ring.head.load() + 16) % 16;
    }
};

// An extended key as read_key returns it: a zero byte followed by the scan code, so ext(0x48) is
// the two bytes 0 and 0x48.
std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
std::string byte(int b) { return std::string(1, static_cast<char>(b)); }
const std::string none;

struct KeyCase {
    int code;
    int held;
    std::string expected;
};

// The rows that the game compares and that the line editor handles.
TEST_F(Keyboard, KeysTheGameAndTheEditorCompare) {
    // Each row is pressed with its modifiers and read with one poll, and the ring must be empty
    // afterwards, so a key never leaves a second entry behind. Ctrl wins over Shift: 'b' with both
    // gives byte 2. Alt wins over Ctrl: 'b' with both gives ext(0x30), the same code plain Alt+b
    // gives in the letter test.
    const std::vector<KeyCase> cases = {
        {'1', plain, "1"}, {'1', shift, "1"}, {'1', ctrl, none}, {'1', alt, ext(0x78)},
        {'2', plain, "2"}, {'2', shift, "2"}, {'2', ctrl, ext(0x03)}, {'2', alt, ext(0x79)},
        {'4', plain, "4"}, {'4', shift, "4"}, {'4', ctrl, none}, {'4', alt, ext(0x7B)},
        {'6', plain, "6"}, {'6', shift, "6"}, {'6', ctrl, byte(30)}, {'6', alt, ext(0x7D)},
        {'8', plain, "8"}, {'8', shift, "8"}, {'8', ctrl, none}, {'8', alt, ext(0x7F)},
        {' ', plain, " "}, {' ', shift, " "}, {' ', ctrl, " "}, {' ', alt, none},
        {13, plain, byte(13)}, {13, shift, byte(13)}, {13, ctrl, byte(10)},
        {8, plain, byte(8)}, {8, shift, byte(8)}, {8, ctrl, byte(127)}, {8, alt, ext(0x0E)},
        {9, plain, byte(9)}, {9, shift, ext(0x0F)}, {9, ctrl, ext(0x94)}, {9, alt, none},
        // Alt before Ctrl before Shift.
        {'b', shift | ctrl, byte(2)}, {'b', ctrl | alt, ext(0x30)}, {'6', shift | ctrl | alt, ext(0x7D)},
        // Characters without a scan code pass unchanged, whatever is held.
        {200, plain, byte(200)}, {200, alt, byte(200)}, {0, plain, byte(0)}, {127, ctrl, byte(127)},
    };
    for (const KeyCase& c : cases) {
        // The table rows carry no names, so the failing row is reported by its code and held bits.
        SCOPED_TRACE("code " + std::to_string(c.code) + " held " + std::to_string(c.held));
        EXPECT_EQ(key_with(c.code, c.held), c.expected);
        EXPECT_EQ(waiting(), 0);
    }
}

// The window has already applied Shift and Caps Lock to the character, so Shift leaves a letter as
// given. Ctrl maps a and A alike to their place in the alphabet, a to 1 and z to 26. Alt gives one
// extended code shared by both cases.
TEST_F(Keyboard, EveryLetterKeepsItsCaseAndGivesItsControlAndAltCodes) {
    const std::string game_letters = "bcmvxz";
    const int game_scans[] = {0x30, 0x2E, 0x32, 0x2F, 0x2D, 0x2C};
    std::vector<int> alt_scans;
    for (int i = 0; i < 26; ++i) {
        const char lower = static_cast<char>('a' + i), upper = static_cast<char>('A' + i);
        SCOPED_TRACE(std::string(1, lower));
        for (char letter : {lower, upper}) {
            EXPECT_EQ(key_with(letter, plain), std::string(1, letter));
            EXPECT_EQ(key_with(letter, shift), std::string(1, letter));
            EXPECT_EQ(key_with(letter, ctrl), byte(i + 1));
        }
        const std::string alt_lower = key_with(lower, alt);
        ASSERT_EQ(alt_lower.size(), 2u);
        EXPECT_EQ(alt_lower[0], '\0');
        EXPECT_NE(alt_lower[1], '\0');
        EXPECT_EQ(key_with(upper, alt), alt_lower);
        alt_scans.push_back(static_cast<unsigned char>(alt_lower[1]));
        // For the letters in game_letters, the Alt code must also equal the scan at the same index
        // in game_scans; for example, 'm' at index 2 must give ext(0x32).
        const auto at = game_letters.find(lower);
        if (at != std::string::npos) {
            EXPECT_EQ(alt_lower, ext(game_scans[at]));
        }
    }
    // Each letter is a key of its own.
    std::sort(alt_scans.begin(), alt_scans.end());
    // After sorting, adjacent_find finds no equal neighbours only if all 26 Alt codes differ.
    EXPECT_EQ(std::adjacent_find(alt_scans.begin(), alt_scans.end()), alt_scans.end());
}

// Extended codes carry their scan code, and a plain press passes it through. Held modifiers switch
// it to another scan taken from a table, and a code the table does not list comes out unchanged
// whatever is held.
TEST_F(Keyboard, ExtendedKeysGiveTheirBiosCodes) {
    const std::vector<KeyCase> cases = {
        {key_code::extended(0x48), plain, ext(0x48)},  // Up
        {key_code::extended(0x4B), shift, ext(0x4B)},
        {key_code::extended(0x3B), plain, ext(0x3B)},  // F1
        {key_code::extended(0x3B), shift, ext(0x54)},
        {key_code::extended(0x3B), ctrl, ext(0x5E)},
        {key_code::extended(0x3B), alt, ext(0x68)},
        {key_code::extended(0x44), alt, ext(0x71)},    // F10
        {key_code::extended(0x86), ctrl, ext(0x8A)},   // F12
        {key_code::extended(0x47), ctrl, ext(0x77)},   // Home
        {key_code::extended(0x53), plain, ext(0x53)},  // Delete
        {key_code::extended(0x53), alt, ext(0xA3)},
        // A code without a record passes as it came.
        {key_code::extended(0x60), ctrl, ext(0x60)},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " held " + std::to_string(c.held));
        EXPECT_EQ(key_with(c.code, c.held), c.expected);
    }
}

// Shift, Ctrl, Alt and the two locks only change state, so pressing and releasing each of them
// must queue nothing.
TEST_F(Keyboard, ModifierAndLockCodesPushNothing) {
    for (int code : {key_code::shift, key_code::ctrl, key_code::alt, key_code::caps_lock, key_code::scroll_lock}) {
        p.on_key_press(code);
        p.on_key_release(code);
    }
    EXPECT_EQ(waiting(), 0);
    // Released modifiers no longer change a key.
    EXPECT_EQ(key_with('b', plain), "b");
}

TEST_F(Keyboard, AModifierCountsAsHeldFromItsPressToItsRelease) {
    const int modifiers[] = {key_code::shift, key_code::ctrl, key_code::alt};
    for (int m : modifiers) {
        p.on_key_press(m);
        for (int other : modifiers) EXPECT_EQ(p.modifier_held(other), other == m) << m << " held, " << other;
        p.on_key_release(m);
        EXPECT_FALSE(p.modifier_held(m)) << m;
    }
    // A lock that is on is not a held modifier.
    p.on_key_press(key_code::caps_lock);
    // One press of Caps Lock from the fixture's start turns its lock state on, yet modifier_held
    // still reports false for it.
    EXPECT_TRUE(p.modifiers.caps_lock.load());
    EXPECT_FALSE(p.modifier_held(key_code::caps_lock));
}

TEST_F(Keyboard, LockStatesFollowTheSystem) {
    // The host's lock triple is read in the order Caps Lock, Num Lock, Scroll Lock, as the checks
    // below match it.
    host.locks = {true, false, true};
    p.sync_lock_keys();
    EXPECT_TRUE(p.modifiers.caps_lock.load());
    EXPECT_FALSE(p.modifiers.num_lock.load());
    EXPECT_TRUE(p.modifiers.scroll_lock.load());
    host.locks = {false, true, false};
    p.sync_lock_keys();
    EXPECT_FALSE(p.modifiers.caps_lock.load());
    EXPECT_TRUE(p.modifiers.num_lock.load());
    EXPECT_EQ(waiting(), 0);
    // The sync is not a key press: with Ctrl held it does not pause.
    p.on_key_press(key_code::ctrl);
    // If the sync were treated as a Num Lock press, the held Ctrl would set the pause flag, as
    // Ctrl+Num Lock does in the pause test.
    p.sync_lock_keys();
    EXPECT_EQ(p.control.pause_flag.load(), 0);
}

TEST_F(Keyboard, ControlKeysGoNoFurther) {
    // With Alt held, Enter asks the host to toggle full screen and Alt+F4 sets program_ended_flag;
    // neither of them may reach the ring.
    hold(alt, true);
    p.on_key_press('\r');
    EXPECT_EQ(host.full_screen_toggles, 1);
    p.on_key_press(key_code::extended(0x3E));  // Alt+F4
    EXPECT_EQ(p.control.program_ended_flag.load(), 1);
    hold(alt, false);
    EXPECT_EQ(waiting(), 0);
}

TEST_F(Keyboard, TheKeyThatEndsAPauseIsDropped) {
    // The pause key sets bit 0 of pause_flag. The next press clears that bit and is swallowed, and
    // only the press after it is queued.
    p.on_key_press(key_code::pause);
    EXPECT_EQ(p.control.pause_flag.load() & 1, 1);
    p.on_key_press('2');
    EXPECT_EQ(p.control.pause_flag.load() & 1, 0);
    EXPECT_EQ(waiting(), 0);
    p.on_key_press('2');
    EXPECT_EQ(p.read_key(), "2");

    hold(ctrl, true);
    p.on_key_press(key_code::num_lock);  // Ctrl+Num Lock pauses too
    hold(ctrl, false);
    EXPECT_EQ(p.control.pause_flag.load() & 1, 1);
    p.on_key_press(key_code::extended(0x48));
    EXPECT_EQ(p.control.pause_flag.load() & 1, 0);
    EXPECT_EQ(waiting(), 0);
}

TEST_F(Keyboard, AModifierThatEndsAPauseIsStillHeld) {
    p.on_key_press(key_code::pause);
    // Shift both ends the pause and stays held, so the following Tab reads as Shift+Tab and not as
    // a plain 9.
    p.on_key_press(key_code::shift);
    EXPECT_EQ(p.control.pause_flag.load() & 1, 0);
    p.on_key_press(9);
    EXPECT_EQ(p.read_key(), ext(0x0F));  // Shift+Tab
}

TEST_F(Keyboard, FifteenKeysWaitAndASixteenthIsDropped) {
    // Head equal to tail means empty, so at most 15 entries fit. The 16th press, 'p', is dropped,
    // and one poll frees a slot for 'q'.
    const std::string typed = "abcdefghijklmnop";  // 16 keys
    for (char c : typed) p.on_key_press(c);
    EXPECT_EQ(waiting(), 15);
    EXPECT_EQ(p.read_key(), "a");
    p.on_key_press('q');  // room again after one poll
    std::string read;
    for (std::string k = p.read_key(); !k.empty(); k = p.read_key()) read += k;
    EXPECT_EQ(read, "bcdefghijklmnoq");
    EXPECT_EQ(p.read_key(), "");
}

TEST_F(Keyboard, KeysComeOutInOrderAcrossManyWraps) {
    std::string typed, read;
    // Forty rounds of 1 to 15 letters plus a Down arrow move head and tail round the 16 slots many
    // times, and the reads must return every kept key in press order.
    for (int round = 0; round < 40; ++round) {
        const int n = 1 + round % 15;
        for (int i = 0; i < n; ++i) {
            const char c = static_cast<char>('a' + (round + i) % 26);
            typed += c;
            p.on_key_press(c);
        }
        p.on_key_press(key_code::extended(0x50));
        typed += ext(0x50);
        // With 15 letters the ring is full, so the Down press is dropped; its one slot would have
        // given two bytes, so both are cut from the expected text.
        if (n == 15) typed.resize(typed.size() - 2);  // the 16th press of a full ring
        for (std::string k = p.read_key(); !k.empty(); k = p.read_key()) read += k;
    }
    EXPECT_EQ(read, typed);
}

TEST_F(Keyboard, PollYieldsOnceAndNeverWaits) {
    // An empty poll and a poll that finds a key each yield to the host exactly once and never
    // sleep.
    EXPECT_EQ(p.read_key(), "");
    EXPECT_EQ(host.yields, 1);
    p.on_key_press('x');
    EXPECT_EQ(p.read_key(), "x");
    EXPECT_EQ(host.yields, 2);
    EXPECT_EQ(host.slept_ms, 0);
}

TEST_F(Keyboard, PollWithAPendingErrorLeavesTheRing) {
    p.on_key_press('1');
    // A pending error makes read_key return empty before it yields, and the queued '1' stays in
    // the ring until pending_error is cleared.
    p.raise_error(52);
    const int yields = host.yields;
    EXPECT_EQ(p.read_key(), "");
    EXPECT_EQ(host.yields, yields);
    EXPECT_EQ(waiting(), 1);
    p.control.pending_error.store(0);
    EXPECT_EQ(p.read_key(), "1");
}

}  // namespace
}  // namespace morvane
