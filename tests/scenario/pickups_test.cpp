#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"
#include "tests/support/draws.h"
#include "tests/support/game_states.h"
#include "tests/support/trace.h"

using morvane::test::contains_step;
using morvane::test::new_game_values;
using morvane::test::number_at;
using morvane::test::within;

namespace morvane {
namespace {

using test::Scenario;

const char* const save_name = "save.bin";

// A map with the objects at fixed anchors, nothing rolled but the spell, the
// weapon bonus and the encounters; the save file open as number 1.
class Pickups : public ::testing::Test {
protected:
    Pickups() {
        GameState& s = sc.state;
        new_game_values(s);
        s.scroll_placed = 1;  // roll 0: no scroll
        s.potion_placed = 1;
        s.weapon_placed = 1;
        s.potion_x = s.potion_y = 400;
        s.weapon_x = s.weapon_y = 450;
        sc.platform.open_file(save_name, 1);
    }
    std::vector<std::uint8_t> file() const { return sc.save_bytes(save_name); }

    // One visit of the map loop: the keys, the last one read by the 6000th poll.
    void visit(const std::string& keys) {
        sc.press(keys.substr(0, keys.size() - 1));
        sc.then([this] { sc.state.poll_count = 5999; });
        sc.press(keys.substr(keys.size() - 1));
    }

    Scenario sc;
};

TEST_F(Pickups, ThePlayerWalksOntoAPotionAWeaponAndAScroll) {
    GameState& s = sc.state;
    s.potion_roll = 3;
    s.potion_x = 100;  // box 100-105, 90-99: one step up
    s.potion_y = 90;
    s.weapon_roll = 4;
    s.weapon_x = 100;  // box 100-105, 101-110: one step down
    s.weapon_y = 101;
    s.scroll_roll = 2;  // a light scroll; box 93-98, 95-104: two steps left
    s.scroll_x = 93;
    s.scroll_y = 95;

    visit("8");
    sc.then([this] {
        EXPECT_EQ(sc.state.potions, 1);
        EXPECT_EQ(number_at(file(), 16), 1.0f);
        EXPECT_EQ(sc.state.weapon_held, 0);
    });
    visit("22");
    sc.then([this] {
        EXPECT_EQ(sc.state.weapon_held, 1);
        EXPECT_EQ(number_at(file(), 8), sc.state.brute_ap);
        EXPECT_EQ(sc.state.scroll_placed, 1);
    });
    visit("84446");
    sc.run_from(Section::world_tick);

    EXPECT_EQ(s.player_x, 98);
    EXPECT_EQ(s.player_y, 100);
    const std::vector<std::uint8_t> bytes = file();
    EXPECT_EQ(number_at(bytes, 16), 1.0f);
    EXPECT_EQ(s.brute_ap, 100 + s.weapon_bonus);
    EXPECT_EQ(number_at(bytes, 8), s.brute_ap);
    EXPECT_GE(s.weapon_bonus, 0);
    EXPECT_LE(s.weapon_bonus, 724);

    // The record of the spell rolled in the pickup's own tick, byte for byte.
    const test::SpellRecord record{s.word1_index, s.word2_index, s.word3_index, 2, s.scroll_type, s.scroll_ap,
                                   s.scroll_extra, 3};
    ASSERT_GE(bytes.size(), 51u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 19, bytes.begin() + 51), test::record_bytes(record));
    EXPECT_EQ(s.book_pos, 52);
    EXPECT_EQ(s.record_tag, 3);

    // Every object went back to its start with its anchor off the map (the
    // potion and weapon rolls are drawn anew by the ticks after their pickup).
    for (float v : {s.scroll_roll, s.scroll_placed, s.potion_placed, s.weapon_placed}) EXPECT_EQ(v, 0);
    for (float v : {s.scroll_x, s.scroll_y, s.potion_x, s.potion_y, s.weapon_x, s.weapon_y}) EXPECT_EQ(v, -32);
}

struct BoxCase {
    float dx, dy;
    std::vector<int> checked;  // of the four test steps, those that held
};

TEST_F(Pickups, TheBoxIncludesItsBoundsAndNothingMore) {
    const BoxCase cases[] = {
        {5, 9, {258, 259, 260, 261}},  {0, 0, {258, 259, 260, 261}}, {6, 0, {258}},
        {0, -1, {258, 259}},           {-1, 0, {}},                  {5, 10, {258, 259, 260}},
        {5.5f, 0, {258}},              {0.5f, 8.75f, {258, 259, 260, 261}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "player at anchor + (" << c.dx << ", " << c.dy << ")");
        Scenario s;
        s.state.potion_placed = s.state.weapon_placed = s.state.scroll_placed = 1;
        s.state.potion_roll = 3;
        s.state.potion_x = 200;
        s.state.potion_y = 150;
        s.state.weapon_x = s.state.weapon_y = 450;
        s.state.player_x = 200 + c.dx;
        s.state.player_y = 150 + c.dy;
        s.platform.open_file(save_name, 1);
        s.trace_steps();
        s.run_from(Section::world_tick);
        const bool picked = c.checked.size() == 4;
        EXPECT_EQ(within(s.steps, 258, 261), c.checked);
        EXPECT_EQ(contains_step(s.steps, 262), picked);
        EXPECT_EQ(s.state.potions, picked ? 1 : 0);
        EXPECT_EQ(s.state.potion_x, picked ? -32 : 200);
    }
}

TEST_F(Pickups, TheWeaponAndTheScrollUseTheSameBox) {
    GameState& s = sc.state;
    s.weapon_roll = 4;
    s.weapon_x = 95;  // (100, 100) is its corner (x + 5, y + 9)
    s.weapon_y = 91;
    s.scroll_roll = 1;
    s.scroll_x = 95;
    s.scroll_y = 91;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    EXPECT_EQ(within(sc.steps, 229, 232), (std::vector<int>{229, 230, 231, 232}));
    EXPECT_EQ(within(sc.steps, 270, 273), (std::vector<int>{270, 271, 272, 273}));
    EXPECT_EQ(s.weapon_held, 1);
    EXPECT_EQ(s.book_pos, 52);
    // The figure's arm at x - 2 is outside the box.
    Scenario off;
    off.state.potion_placed = off.state.weapon_placed = off.state.scroll_placed = 1;
    off.state.potion_x = off.state.potion_y = 400;
    off.state.weapon_x = 102;
    off.state.weapon_y = 98;
    off.state.player_x = 100;
    off.state.player_y = 100;
    off.run_from(Section::world_tick);
    EXPECT_EQ(off.state.weapon_held, 0);
}

// The first draw of a run at that time of day.
float first_draw(std::int64_t time_of_day_ms, float n) {
    test::Draws d;
    d.reset(time_of_day_ms);
    return d.draw(n);
}

TEST_F(Pickups, UnguardedTestsAtTheStartAnchorAndAfterAPickup) {
    GameState& s = sc.state;
    // No object was ever placed: every anchor is (0, 0).
    s.potion_placed = s.weapon_placed = 0;
    s.potion_x = s.potion_y = s.weapon_x = s.weapon_y = 0;
    s.scroll_placed = 0;
    s.player_x = 3;
    s.player_y = 5;
    // The first draw is the scroll roll: one that places no scroll.
    std::int64_t ms = 0;
    while (first_draw(ms, 300) < 3) ms += 55;
    const float roll = first_draw(ms, 300);
    sc.host.time_of_day_ms = ms;

    sc.then([this, roll] {
        // After the first tick: one potion, one weapon bonus and a record of
        // the roll's kind, all at (0, 0).
        const GameState& t = sc.state;
        EXPECT_EQ(t.potions, 1);
        EXPECT_EQ(t.weapon_held, 1);
        EXPECT_EQ(number_at(file(), 16), 1.0f);
        EXPECT_EQ(number_at(file(), 8), t.brute_ap);
        EXPECT_EQ(number_at(file(), 32), roll);
        EXPECT_EQ(t.book_pos, 52);
        EXPECT_EQ(t.potion_x, -32);
        EXPECT_EQ(t.weapon_y, -32);
        sc.state.poll_count = 5999;
    });
    sc.press("x");
    sc.then([this] {
        // The same place gives nothing more.
        EXPECT_EQ(sc.state.potions, 1);
        // Now stand at (-32, -32) through two ticks.
        sc.state.player_x = -30;
        sc.state.player_y = -30;
        sc.state.poll_count = 5999;
    });
    sc.press("x");
    sc.then([this] { sc.state.poll_count = 5999; });
    sc.press("x");
    sc.run_from(Section::world_tick);
    EXPECT_EQ(s.potions, 3);  // one more at each tick at (-32, -32)
    EXPECT_EQ(number_at(file(), 16), s.potions);
    EXPECT_EQ(number_at(file(), 8), s.brute_ap);
    EXPECT_EQ(s.brute_ap, 100 + s.weapon_bonus);
}

TEST_F(Pickups, ASecondWeaponTakesTheHeldBonusOff) {
    GameState& s = sc.state;
    s.brute_ap = 150;
    s.weapon_held = 1;
    s.weapon_bonus = 50;
    s.weapon_roll = 4;
    s.weapon_x = 100;
    s.weapon_y = 100;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    EXPECT_EQ(std::count(sc.steps.begin(), sc.steps.end(), 275), 2);
    EXPECT_EQ(s.brute_ap, 100 + s.weapon_bonus);
    EXPECT_EQ(number_at(file(), 8), s.brute_ap);
}

TEST_F(Pickups, RecordsGoToTheSpellBookPosition) {
    struct Case {
        float book_pos;
        std::size_t written_at;
    };
    for (Case c : {Case{0, 20}, Case{7, 20}, Case{20, 20}, Case{52, 52}, Case{84, 84}}) {
        SCOPED_TRACE(testing::Message() << "book_pos " << c.book_pos);
        Scenario s;
        s.state.potion_placed = s.state.weapon_placed = s.state.scroll_placed = 1;
        s.state.potion_x = s.state.potion_y = s.state.weapon_x = s.state.weapon_y = 400;
        s.state.scroll_roll = 1;
        s.state.scroll_x = s.state.player_x = 10;
        s.state.scroll_y = s.state.player_y = 200;
        s.state.scroll_extra = 42;  // a dark scroll keeps the last extra value
        s.state.book_pos = c.book_pos;
        s.platform.open_file(save_name, 1);
        s.trace_steps();
        s.run_from(Section::world_tick);
        const auto bytes = s.save_bytes(save_name);
        EXPECT_EQ(bytes.size(), c.written_at + 31);
        EXPECT_EQ(number_at(bytes, c.written_at + 12), 1.0f);  // kind: dark
        EXPECT_EQ(number_at(bytes, c.written_at + 20), s.state.scroll_ap);
        EXPECT_EQ(number_at(bytes, c.written_at + 24), 42.0f);
        EXPECT_EQ(number_at(bytes, c.written_at + 28), 3.0f);
        EXPECT_EQ(s.state.book_pos, static_cast<float>(c.written_at + 32));
        EXPECT_EQ(contains_step(s.steps, 234), c.book_pos <= 20);
        EXPECT_EQ(within(s.steps, 236, 252),
                  (std::vector<int>{236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251,
                                    252, 252, 252, 252}));
    }
}

TEST_F(Pickups, AScrollRollThatPlacedNoScrollStillWritesARecord) {
    GameState& s = sc.state;
    s.scroll_placed = 0;
    s.scroll_x = s.scroll_y = -32;  // after an earlier pickup
    s.player_x = s.player_y = -30;
    s.book_pos = 52;
    std::int64_t ms = 0;
    while (first_draw(ms, 300) < 3) ms += 55;
    sc.host.time_of_day_ms = ms;
    sc.run_from(Section::world_tick);
    const auto bytes = file();
    EXPECT_EQ(number_at(bytes, 52 + 12), first_draw(ms, 300));
    EXPECT_EQ(s.book_pos, 84);
    EXPECT_EQ(s.scroll_roll, 0);
}

TEST_F(Pickups, AFailedWriteIsReportedWithItsStepAndPlayGoesOn) {
    sc.platform.close_file(1);  // nothing open: every write fails
    GameState& s = sc.state;
    s.scroll_roll = 2;
    s.scroll_x = s.potion_x = s.weapon_x = 100;
    s.scroll_y = s.potion_y = s.weapon_y = 100;
    s.potion_roll = 3;
    s.weapon_roll = 4;
    sc.run_from(Section::world_tick);
    std::vector<std::string> lines;
    for (const auto& box : sc.host.boxes) lines.push_back(box.text.substr(0, box.text.find(' ', 6)));
    EXPECT_EQ(lines, (std::vector<std::string>{"Line: 236", "Line: 238", "Line: 240", "Line: 242", "Line: 244",
                                               "Line: 246", "Line: 248", "Line: 250", "Line: 263", "Line: 281"}));
    // Yes goes on after each: the position still moves, the objects are taken.
    EXPECT_EQ(s.book_pos, 52);
    EXPECT_EQ(s.scroll_placed, 0);
    EXPECT_EQ(s.potions, 1);
    EXPECT_EQ(s.weapon_held, 1);
}

}  // namespace
}  // namespace morvane
