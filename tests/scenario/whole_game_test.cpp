// Whole games from the title menu to the end of the program: one won, and
// lost ones, through the real sections, with the keys and the clock values
// chosen as the game goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/tune.h"
#include "tests/support/draw_search.h"
#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::Campaign;
using test::Enemy;
using test::number_at;
using test::Outcome;
using test::printed_number;
using test::Scenario;
using test::SpellRecord;
using test::write_save_file;
using test::TickResult;

const char* const victory_text = "You have won! all devils have been banished!";
const char* const game_over_text = "You are out of lives. Game over. :(";

// The bytes of the file but positions 4 to 7 (lives).
std::vector<std::uint8_t> without_lives(std::vector<std::uint8_t> bytes) {
    for (std::size_t i = 3; i < 7 && i < bytes.size(); ++i) bytes[i] = 0;
    return bytes;
}

// ---- Victory ----

// A hero whose brute force banishes any devil at once and whose dark spell
// (record 0) banishes any poltergeist; the light spell (record 1) heals so
// much that 282 first strikes cannot take the hit points.
const SpellRecord dark_spell{1, 2, 6, 1, 0, 1e6f, 0, 3};
const SpellRecord light_spell{3, 4, 5, 2, 5, 1e8f, 7, 3};

TEST(WholeGame, PlayedToVictory) {
    Scenario sc;
    write_save_file(sc.folder / "win.sav", {5, 1e7f, 200, 2}, {dark_spell, light_spell});
    const std::vector<std::uint8_t> before = sc.save_bytes("win.sav");
    sc.host.time_of_day_ms = 8 * 3600 * 1000;

    std::vector<std::string> book_rows;
    int devils_met = 0, poltergeists_met = 0;
    std::vector<std::string> wrong_lines;
    bool healed = false, lost_a_life = false, tried_space = false;
    float hp_before_space = -1, hp_after_space = -2;
    std::string last_tick_row_1;
    std::vector<int> final_steps;
    std::int64_t slept_before_the_end = -1;
    Campaign campaign(sc);

    // Each battle: the killing key, the tick after it aimed at the next enemy.
    campaign.on_battle = [&] {
        GameState& s = sc.state;
        if (s.lives != 5) lost_a_life = true;
        if (!healed) {
            // The first battle heals once ("z", which writes mp) and fights on.
            healed = true;
            sc.press("z");
            sc.then(campaign.on_battle);
            return;
        }
        if (s.poltergeist_roll == 1 && !tried_space) {
            // Brute force does not reach a poltergeist: the turn passes.
            tried_space = true;
            hp_before_space = s.poltergeist_hp;
            sc.press(" ");
            sc.then([&] {
                hp_after_space = sc.state.poltergeist_hp;
                campaign.on_battle();
            });
            return;
        }
        GameState after = s;
        std::string line;
        if (s.devil_roll == 1) {
            line = "Devil (" + printed_number(s.devils_banished) + "/ 225) HP:";
            ++devils_met;
            after.devils_banished = s.devils_banished + 1;
            after.devil_roll = 0;
        } else if (s.poltergeist_roll == 1) {
            line = "Poultergist (" + printed_number(s.poltergeists_banished) + "/ 57) HP:";
            ++poltergeists_met;
            after.poltergeists_banished = s.poltergeists_banished + 1;
            after.poltergeist_roll = 0;
            after.mp = s.mp - 2;
        } else {
            ADD_FAILURE() << "no enemy at a battle's key loop";
            return;
        }
        if (sc.row_text(1).rfind(line, 0) != 0 && wrong_lines.size() < 5) wrong_lines.push_back(sc.row_text(1));
        const std::string key = s.devil_roll == 1 ? " " : "m";
        if (after.poltergeists_banished == 57) {
            // The last kill, and the tick it leads to, step by step.
            slept_before_the_end = sc.host.slept_ms;
            sc.platform.observe_event_checks([&](int step) {
                if (step == 40 && last_tick_row_1.empty()) last_tick_row_1 = sc.row_text(1);
                final_steps.push_back(step);
            });
            sc.press(key);
            sc.idle(1);  // the prompt's drain
            sc.press_after_wait("k");
            return;
        }
        campaign.press_into_battle(after, key, after.devils_banished < 225 ? Enemy::devil : Enemy::poltergeist);
    };

    sc.press("1");
    sc.press("win.sav");
    sc.then([&] { sc.host.now_ms = *find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map); });
    sc.press("\r");
    // On the map: the book, the dark spell chosen on record 0, the light one on record 1.
    sc.press("1c");
    sc.then([&] { book_rows = {sc.row_text(2), sc.row_text(3), sc.row_text(4)}; });
    sc.press("xc");
    sc.then([&] {
        book_rows.push_back(sc.row_text(3));
        campaign.press_into_battle(sc.state, " ", Enemy::devil);
    });

    const Outcome outcome = sc.run();
    RecordProperty("ticks_without_a_battle", campaign.detours);

    EXPECT_EQ(book_rows, (std::vector<std::string>{"dark magic spell: type:nonname:nuvgo equda emeno",
                                                    "light magic spell: type:helname:dmasus dmasus dmasus",
                                                    "spell selection name: nuvgo equda emeno  type: non",
                                                    "light magic spell: type:helname:nousus samius targus"}));
    EXPECT_EQ(devils_met, 225);
    EXPECT_EQ(poltergeists_met, 57);
    EXPECT_TRUE(wrong_lines.empty()) << wrong_lines.front();
    EXPECT_FALSE(lost_a_life);
    EXPECT_EQ(hp_after_space, hp_before_space);

    // The 57th poltergeist banished by dark magic, then the tick: its status
    // rows, both goals at step 40, and victory before any figure.
    EXPECT_EQ(last_tick_row_1, "devils banished: 225 /225  poltergists banshed  57 /57");
    const auto kill = std::find(final_steps.begin(), final_steps.end(), 536);
    ASSERT_NE(kill, final_steps.end());
    EXPECT_EQ(std::vector<int>(kill, std::min(kill + 16, final_steps.end())),
              (std::vector<int>{536, 537, 537, 537, 537, 33, 35, 36, 37, 38, 39, 40, 40, 804, 805, 806}));

    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_FALSE(outcome.script_ran_out);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_TRUE(sc.host.boxes.empty());
    EXPECT_EQ(sc.state.devils_banished, 225);
    EXPECT_EQ(sc.state.poltergeists_banished, 57);

    EXPECT_EQ(sc.row_text(1), victory_text);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(sc.row_text(row), "") << row;
    EXPECT_EQ(sc.row_text(25), "Press any key to continue");
    EXPECT_EQ(sc.cell_foreground(1, 1), 7);

    // The tune went to the stream whole, and its wait passed before the prompt's.
    TuneStream* stream = sc.platform.tune->stream.load();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->waiting_blocks(), 220186u / 4096);
    EXPECT_EQ(sc.host.slept_ms - slept_before_the_end, 4492 + 100);

    // 12 lives; mp as the one light-magic cast wrote it (dark magic took 114
    // more in memory only); brute force, potions and the book as written.
    EXPECT_EQ(sc.state.mp, 85.0f);
    const std::vector<std::uint8_t> after = sc.save_bytes("win.sav");
    EXPECT_EQ(number_at(after, 4), 12.0f);
    EXPECT_EQ(number_at(after, 12), 199.0f);
    std::vector<std::uint8_t> expected = before;
    test::put_number(expected, 12, 199);
    EXPECT_EQ(without_lives(after), without_lives(expected));
    EXPECT_TRUE(sc.platform.file_number_table.empty());
}

// ---- Game over ----

struct LossCase {
    const char* name;
    bool new_game;
    bool file_exists;
    float file_values[4];  // what the file holds before the game
    std::vector<float> lives_after_each_loss;
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

std::vector<float> countdown(float from, float to) {
    std::vector<float> v;
    for (float l = from; l >= to; l -= 1) v.push_back(l);
    return v;
}

class GameOver : public testing::TestWithParam<LossCase> {};

// Devils that strike hard, met one after another, until the lost life that
// leaves exactly -1; each battle passes its rounds with "x" (no potions).
TEST_P(GameOver, EndsAtTheLifeThatLeavesMinusOne) {
    const LossCase& c = GetParam();
    Scenario sc;
    if (c.file_exists) write_save_file(sc.folder / "lose.sav", c.file_values);
    const std::vector<std::uint8_t> before = sc.save_bytes("lose.sav");
    sc.host.time_of_day_ms = 20 * 3600 * 1000;

    std::vector<float> lives_after_loss;
    float lives_at_game_over = 99;
    int battles = 0;
    std::int64_t slept_before_the_end = -1;
    sc.platform.observe_event_checks([&](int step) {
        if (step == 403) lives_after_loss.push_back(sc.state.lives);
        if (step == 797) lives_at_game_over = sc.state.lives;
    });
    const auto hard_strike = [](const TickResult& r) { return r.state.devil_damage >= 2000; };

    Campaign campaign(sc);
    campaign.also = hard_strike;
    campaign.on_battle = [&] {
        GameState& s = sc.state;
        if (s.devil_roll != 1 || s.devil_damage < 2000) {
            ADD_FAILURE() << "not in the battle that the clock was chosen for";
            return;
        }
        ++battles;
        // The rounds that the hit points last: each "x" (no potion) passes one.
        int strikes = 0;
        for (float hp = s.hp; hp > 0; hp = hp - s.devil_damage) ++strikes;
        const std::string keys(static_cast<std::size_t>(strikes), 'x');
        GameState after = s;
        after.lives = s.lives - 1;
        after.hp = 10000;
        after.devil_roll = 0;
        if (after.lives == -1) {
            slept_before_the_end = sc.host.slept_ms;
            sc.press(keys);
            sc.idle(1);  // the prompt's drain
            sc.press_after_wait("k");
            return;
        }
        campaign.press_into_battle(after, keys, Enemy::devil);
    };

    sc.press(c.new_game ? "2" : "1");
    sc.press("lose.sav");
    sc.then([&] { campaign.press_into_battle(sc.state, "\r", Enemy::devil); });

    const Outcome outcome = sc.run();

    EXPECT_EQ(lives_after_loss, c.lives_after_each_loss);
    EXPECT_EQ(battles, static_cast<int>(c.lives_after_each_loss.size()));
    EXPECT_EQ(lives_at_game_over, -1.0f);
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_FALSE(outcome.script_ran_out);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_TRUE(sc.host.boxes.empty());

    EXPECT_EQ(sc.host.slept_ms - slept_before_the_end, 100);  // the prompt's one wait, no tune
    EXPECT_EQ(sc.row_text(1), game_over_text);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(sc.row_text(row), "") << row;
    EXPECT_EQ(sc.row_text(25), "Press any key to continue");
    EXPECT_EQ(sc.cell_foreground(1, 1), 7);

    const std::vector<std::uint8_t> after = sc.save_bytes("lose.sav");
    EXPECT_EQ(number_at(after, 4), 12.0f);
    std::vector<std::uint8_t> expected = before;
    if (!c.file_exists) expected.assign(7, 0);  // created empty; only the ending wrote to it
    if (c.new_game) {
        // The new game wrote 25 at 12 and 100 at 8; potions stay as they were.
        test::put_number(expected, 12, 25);
        test::put_number(expected, 8, 100);
    }
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_EQ(without_lives(after), without_lives(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameOver,
    testing::Values(LossCase{"NewGameLosesThirteenLives", true, true, {3, 50, 9, 4}, countdown(11, -1)},
                    LossCase{"LoadedGameWithNoLivesLosesOne", false, true, {0, 100, 7, 3}, {-1}},
                    LossCase{"LoadedMissingFileHasNoLivesAndLosesOne", false, false, {}, {-1}}),
    [](const testing::TestParamInfo<LossCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace morvane
