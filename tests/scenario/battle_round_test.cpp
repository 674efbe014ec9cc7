// Battle set-up and rounds: the enemy's stats from the clock, the stun and
// the poison, the strike, the revive and the life loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/battle_watch.h"
#include "tests/support/save_bytes.h"
#include "tests/support/game_states.h"
#include "tests/support/trace.h"

using morvane::test::BattleWatch;
using morvane::test::contains_run;
using morvane::test::count_of;
using morvane::test::devil_battle;
using morvane::test::new_game_values;
using morvane::test::game_over_entry;
using morvane::test::number_at;
using morvane::test::world_tick_entry;
using morvane::test::write_save_file;

using morvane::Section;
using morvane::test::Scenario;

// At noon (a clock of 43200.0) the first draw of a run is
// 9236419 / 2^24 and the second, reseeded from the same clock step, is
// 7846266 / 2^24.
struct SetupCase {
    // Names the instantiated case.
    const char* name;
    // Which enemy's roll is set before set-up.
    bool devil;
    // The hp and strike expected from the noon draws.
    float hp, damage;
    // The steps the trace must begin with.
    std::vector<int> steps;
};
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }


class BattleSetup : public testing::TestWithParam<SetupCase> {};

// Set-up rolls hp and strike only for the met enemy and resets enemy_colour from 2 to 7. It then
// runs the first round, which strikes once, so the devil leaves 10000 - 1403 = 8597.
TEST_P(BattleSetup, RollsTheMetEnemysStatsAndLeavesTheOther) {
    const SetupCase& c = GetParam();
    Scenario sc;
    new_game_values(sc.state);
    // 43,200,000 ms is noon, the clock of 43200.0 named above.
    sc.host.time_of_day_ms = 43'200'000;
    (c.devil ? sc.state.devil_roll : sc.state.poltergeist_roll) = 1;
    // Distinct starting values so the untouched enemy's stats can be recognised afterwards.
    sc.state.devil_hp = 11;
    sc.state.devil_damage = 0;
    sc.state.poltergeist_hp = 22;
    sc.state.poltergeist_damage = 0;
    sc.state.enemy_colour = 2;
    sc.trace_steps();
    sc.run_from(Section::battle_setup);

    const morvane::GameState& s = sc.state;
    EXPECT_EQ(c.devil ? s.devil_hp : s.poltergeist_hp, c.hp);
    EXPECT_EQ(c.devil ? s.devil_damage : s.poltergeist_damage, c.damage);
    EXPECT_EQ(c.devil ? s.poltergeist_hp : s.devil_hp, c.devil ? 22.0f : 11.0f);
    EXPECT_EQ(c.devil ? s.poltergeist_damage : s.devil_damage, 0.0f);
    EXPECT_EQ(s.enemy_colour, 7.0f);
    EXPECT_EQ(s.hp, 10000.0f - c.damage);  // the first round strikes
    // Only the trace's prefix is compared. The run goes on after the first round.
    ASSERT_GE(sc.steps.size(), c.steps.size());
    EXPECT_EQ(std::vector<int>(sc.steps.begin(), sc.steps.begin() + static_cast<long>(c.steps.size())), c.steps);
}

// The devil branch runs through 311–316 and the poltergeist branch through 302–307. Both join at
// the round (319).
INSTANTIATE_TEST_SUITE_P(
    Noon, BattleSetup,
    testing::Values(SetupCase{"devil", true, 3027, 1403, {299, 300, 311, 313, 314, 315, 316, 319}},
                    SetupCase{"poltergeist", false, 4679, 701, {299, 300, 302, 304, 305, 306, 307, 319}}),
    [](const testing::TestParamInfo<SetupCase>& case_info) { return std::string(case_info.param.name); });

// 3000 - 2999 = 1, so no life is lost and the battle goes on. The devil's figure is drawn one run
// per step from 366 to 390. The strike (393) then reaches the status (409).
TEST(BattleRound, StrikeThatLeavesHitPointsGoesToTheStatus) {
    Scenario sc;
    devil_battle(sc.state, 4000, 2999);
    sc.state.hp = 3000;
    sc.trace_steps();
    sc.run_from(Section::battle_round);
    EXPECT_EQ(sc.state.hp, 1.0f);
    EXPECT_EQ(sc.state.lives, 12.0f);
    EXPECT_EQ(sc.state.devil_roll, 1.0f);
    std::vector<int> figure = {348, 366};
    for (int step = 367; step <= 390; ++step) figure.push_back(step);
    EXPECT_TRUE(contains_run(sc.steps, figure));  // one step a run, the covered run of 378 included
    EXPECT_TRUE(contains_run(sc.steps, {390, 393, 393, 409}));
}

// The poltergeist's figure is drawn through 349–364 and its strike is 394. The devil's larger
// strike is set to show it is not the one used: hp drops by 1499 only.
TEST(BattleRound, PoltergeistFigureAndStrike) {
    Scenario sc;
    new_game_values(sc.state);
    sc.state.poltergeist_roll = 1;
    sc.state.poltergeist_damage = 1499;
    sc.state.devil_damage = 2999;
    sc.trace_steps();
    sc.run_from(Section::battle_round);
    EXPECT_EQ(sc.state.hp, 10000.0f - 1499.0f);
    std::vector<int> figure = {348, 349};
    for (int step = 350; step <= 364; ++step) figure.push_back(step);
    figure.insert(figure.end(), {394, 394, 409});
    EXPECT_TRUE(contains_run(sc.steps, figure));
}

// A strike that leaves exactly 0 costs a life. hp refills to 10000, both rolls and all effects
// clear, and the status (409) is never reached.
TEST(BattleRound, StrikeToExactlyZeroCostsALife) {
    Scenario sc;
    devil_battle(sc.state, 4000, 2999);
    sc.state.hp = 2999;
    sc.state.psy_applied = 1;
    sc.state.mp = 7;
    sc.state.potions = 2;
    sc.state.devils_banished = 4;
    BattleWatch watch(sc);
    sc.run_from(Section::battle_round);
    const morvane::GameState& s = watch.state();
    EXPECT_EQ(s.lives, 11.0f);
    EXPECT_EQ(s.hp, 10000.0f);
    EXPECT_EQ(s.devil_roll, 0.0f);
    EXPECT_EQ(s.poltergeist_roll, 0.0f);
    EXPECT_EQ(s.psy_applied, 0.0f);
    EXPECT_EQ(s.stun_turns, 0.0f);
    EXPECT_EQ(s.poisoned, 0.0f);
    // What the loss keeps.
    EXPECT_EQ(s.mp, 7.0f);
    EXPECT_EQ(s.potions, 2.0f);
    EXPECT_EQ(s.devils_banished, 4.0f);
    EXPECT_EQ(s.devil_hp, 4000.0f);
    EXPECT_TRUE(contains_run(sc.steps, {393, 393, 395, 401, 403, 404, 405, 405, 405, 405, 405, world_tick_entry}));
    EXPECT_EQ(count_of(sc.steps, 409), 0);
}

// The revive: a chosen "rev" with magic points left keeps the life when it
// brings the hit points above 0; every other way the life is lost.
struct ReviveCase {
    // Names the instantiated case.
    const char* name;
    // Stored as light_type_name.
    const char* light_type;
    // mp and light_ap before the devil's fatal strike.
    float mp, light_ap;
    // hp, mp and lives after the loss is handled.
    float hp_after, mp_after, lives_after;
    // True when the revive saves the life and the battle continues.
    bool battle_goes_on;
};
void PrintTo(const ReviveCase& c, std::ostream* os) { *os << c.name; }


class Revive : public testing::TestWithParam<ReviveCase> {};

// The 500 strike takes hp 100 to -400. A "rev" with mp above 0 costs 1 mp and sets hp to light_ap
// rather than adding it: 750, not 350. With light_ap 0 the hp stays at 0, the mp is still taken
// and the life is lost.
TEST_P(Revive, AtTheLifeLoss) {
    const ReviveCase& c = GetParam();
    Scenario sc;
    devil_battle(sc.state, 4000, 500);
    sc.state.hp = 100;
    sc.state.mp = c.mp;
    sc.state.light_type_name = c.light_type;
    sc.state.light_ap = c.light_ap;
    BattleWatch watch(sc);
    sc.run_from(Section::battle_round);
    EXPECT_EQ(watch.state().hp, c.hp_after);
    EXPECT_EQ(watch.state().mp, c.mp_after);
    EXPECT_EQ(watch.state().lives, c.lives_after);
    EXPECT_EQ(watch.state().devil_roll, c.battle_goes_on ? 1.0f : 0.0f);
    // The status (409) is reached only when the battle goes on, and the life loss (403) only when
    // it does not.
    EXPECT_EQ(count_of(sc.steps, 409), c.battle_goes_on ? 1 : 0);
    EXPECT_EQ(count_of(sc.steps, 403), c.battle_goes_on ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Revive,
    testing::Values(ReviveCase{"rev_keeps_the_life", "rev", 3, 750, 750, 2, 12, true},
                    ReviveCase{"rev_at_one_mp", "rev", 1, 1, 1, 0, 12, true},
                    ReviveCase{"rev_with_no_power_takes_mp_and_the_life", "rev", 3, 0, 10000, 2, 11, false},
                    ReviveCase{"rev_at_zero_mp", "rev", 0, 750, 10000, 0, 11, false},
                    ReviveCase{"rev_at_negative_mp", "rev", -1, 750, 10000, -1, 11, false},
                    ReviveCase{"hel", "hel", 3, 750, 10000, 3, 11, false},
                    ReviveCase{"no_light_spell", "", 3, 750, 10000, 3, 11, false}),
    [](const testing::TestParamInfo<ReviveCase>& case_info) { return std::string(case_info.param.name); });

// Revive path: 395, then 397–400 with 400 twice, then the status. hp becomes light_ap, 900, and mp
// drops 25 → 24.
TEST(BattleRound, ReviveStepsRunInOrder) {
    Scenario sc;
    devil_battle(sc.state, 4000, 500);
    sc.state.hp = 100;
    sc.state.light_type_name = "rev";
    sc.state.light_ap = 900;
    sc.trace_steps();
    sc.run_from(Section::battle_round);
    EXPECT_TRUE(contains_run(sc.steps, {395, 397, 398, 399, 400, 400, 409}));
    EXPECT_EQ(sc.state.hp, 900.0f);
    EXPECT_EQ(sc.state.mp, 24.0f);
}

// The game is lost only when a loss leaves lives at exactly -1.
struct LivesCase {
    // Lives before the loss and after it.
    float before, after;
    // Whether this loss should end the game.
    bool game_over;
};

class LifeLoss : public testing::TestWithParam<LivesCase> {};

// A 10000 strike always empties hp from 10000, so exactly one life is lost. Only a result of
// exactly -1 reaches game over: -2 and -0.5 go back to the world tick.
TEST_P(LifeLoss, EndsTheGameOnlyAtMinusOne) {
    const LivesCase& c = GetParam();
    Scenario sc;
    devil_battle(sc.state, 4000, 10000);
    sc.state.lives = c.before;
    BattleWatch watch(sc);
    sc.run_from(Section::battle_round);
    EXPECT_EQ(watch.state().lives, c.after);
    EXPECT_EQ(contains_run(sc.steps, {405, 406, game_over_entry}), c.game_over);
    EXPECT_EQ(contains_run(sc.steps, {405, world_tick_entry}), !c.game_over);
}

// The cases 12, 1, 0, -1 and 0.5 each lose exactly one.
INSTANTIATE_TEST_SUITE_P(Cases, LifeLoss,
                         testing::Values(LivesCase{12, 11, false}, LivesCase{1, 0, false}, LivesCase{0, -1, true},
                                         LivesCase{-1, -2, false}, LivesCase{0.5f, -0.5f, false}));

// Each loss runs in a fresh scenario that carries over only lives. From 12, the thirteenth loss is
// the one that reaches -1.
TEST(LifeLoss, ThirteenthLostLifeOfANewGameIsGameOver) {
    float lives = 12;
    for (int loss = 1; loss <= 13; ++loss) {
        Scenario sc;
        devil_battle(sc.state, 4000, 20000);
        sc.state.lives = lives;
        BattleWatch watch(sc);
        sc.run_from(Section::battle_round);
        lives = watch.state().lives;
        EXPECT_EQ(watch.state().hp, 10000.0f);
        EXPECT_EQ(contains_run(sc.steps, {406, game_over_entry}), loss == 13) << "loss " << loss;
    }
    EXPECT_EQ(lives, -1.0f);
}

// The countdown comes before the stun's test. From 3, the first two rounds count to 2 and 1 and
// skip the strike. The third counts to 0 and strikes (9900). The fourth stays at 0 and strikes
// again. enemy_colour stays 9 because psy_applied is still set.
TEST(Stun, CountsDownBeforeItsTestAndSkipsTheStrike) {
    Scenario sc;
    devil_battle(sc.state, 4000, 100);
    sc.state.psy_applied = 1;
    sc.state.stun_turns = 3;
    std::vector<float> stun, hp, colour;
    auto record = [&] {
        stun.push_back(sc.state.stun_turns);
        hp.push_back(sc.state.hp);
        colour.push_back(sc.state.enemy_colour);
    };
    // One record before each of three "x" presses, plus one after the last.
    for (int round = 1; round < 4; ++round) {
        sc.then(record);
        sc.press("x");
    }
    sc.then(record);
    sc.trace_steps();
    sc.run_from(Section::battle_round);
    EXPECT_EQ(stun, (std::vector<float>{2, 1, 0, 0}));
    EXPECT_EQ(hp, (std::vector<float>{10000, 10000, 9900, 9800}));
    EXPECT_EQ(colour, (std::vector<float>{9, 9, 9, 9}));
    // The round where the count reaches 0 takes the 323 branch.
    EXPECT_TRUE(contains_run(sc.steps, {319, 320, 321, 323, 324, 348}));
    // The rounds still stunned take the 322 branch.
    EXPECT_TRUE(contains_run(sc.steps, {319, 320, 321, 322, 324, 348}));
    // A stunned round goes to the status without the strike's tests.
    EXPECT_EQ(count_of(sc.steps, 392), 2);
    EXPECT_TRUE(contains_run(sc.steps, {390, 392, 409}));
}

// The poison takes 256 a round before the strike; a kill ends the round
// before the screen is cleared.
struct PoisonCase {
    // Names the instantiated case.
    const char* name;
    // Which enemy the poison works on.
    bool devil;
    // That enemy's hp when the first round starts.
    float enemy_hp;
    // How many rounds end with the enemy still alive.
    int rounds_survived;
};
void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.name; }


class Poison : public testing::TestWithParam<PoisonCase> {};

// The poison takes 256 at each round's start. For example 600 → 344 → 88, and then -168 banishes
// in the third round with no strike. A kill counts the enemy's own banished total and clears the
// roll, the poison and psy.
TEST_P(Poison, TakesTwoHundredFiftySixARoundUntilTheKill) {
    const PoisonCase& c = GetParam();
    Scenario sc;
    new_game_values(sc.state);
    (c.devil ? sc.state.devil_roll : sc.state.poltergeist_roll) = 1;
    (c.devil ? sc.state.devil_hp : sc.state.poltergeist_hp) = c.enemy_hp;
    (c.devil ? sc.state.poltergeist_hp : sc.state.devil_hp) = 5000;
    sc.state.devil_damage = 10;
    sc.state.poltergeist_damage = 10;
    sc.state.poisoned = 1;
    sc.state.psy_applied = 1;  // poison's colour wins over the stun's
    sc.state.devils_banished = 3;
    sc.state.poltergeists_banished = 5;
    std::vector<float> enemy_hp, colour;
    for (int i = 0; i < c.rounds_survived; ++i) {
        sc.then([&] {
            enemy_hp.push_back(c.devil ? sc.state.devil_hp : sc.state.poltergeist_hp);
            colour.push_back(sc.state.enemy_colour);
        });
        sc.press("x");
    }
    BattleWatch watch(sc);
    sc.run_from(Section::battle_round);

    std::vector<float> expected_hp, expected_colour;
    for (int i = 1; i <= c.rounds_survived; ++i) {
        // Record i is taken after round i, so it shows i poison hits.
        expected_hp.push_back(c.enemy_hp - 256.0f * static_cast<float>(i));
        expected_colour.push_back(2);
    }
    EXPECT_EQ(enemy_hp, expected_hp);
    EXPECT_EQ(colour, expected_colour);
    const morvane::GameState& s = watch.state();
    EXPECT_EQ(s.devils_banished, c.devil ? 4.0f : 3.0f);
    EXPECT_EQ(s.poltergeists_banished, c.devil ? 5.0f : 6.0f);
    EXPECT_EQ(s.devil_roll, 0.0f);
    EXPECT_EQ(s.poltergeist_roll, 0.0f);
    EXPECT_EQ(s.poisoned, 0.0f);
    EXPECT_EQ(s.psy_applied, 0.0f);
    EXPECT_EQ(c.devil ? s.poltergeist_hp : s.devil_hp, 5000.0f);
    // One strike in each round that the enemy survived; none in the last.
    EXPECT_EQ(s.hp, 10000.0f - 10.0f * static_cast<float>(c.rounds_survived));
    // Kill tails differ by enemy. Both go straight to the world tick.
    const int kill = c.devil ? 333 : 341;
    EXPECT_TRUE(contains_run(sc.steps, {kill, kill, kill, kill, world_tick_entry}));
    // 348 begins the figure drawing. A kill round ends before it, so 348 counts only the surviving
    // rounds.
    EXPECT_EQ(count_of(sc.steps, 348), c.rounds_survived);
}

// The zero and 100 cases die in the very first round, so the player is never struck.
INSTANTIATE_TEST_SUITE_P(Cases, Poison,
                         testing::Values(PoisonCase{"devil_to_exactly_zero", true, 512, 1},
                                         PoisonCase{"devil_below_zero", true, 600, 2},
                                         PoisonCase{"devil_set_up_with_zero", true, 0, 0},
                                         PoisonCase{"poltergeist_to_exactly_zero", false, 768, 2},
                                         PoisonCase{"poltergeist_below_zero", false, 100, 0}),
                         [](const testing::TestParamInfo<PoisonCase>& case_info) { return std::string(case_info.param.name); });

// With neither roll set, the space, "x" and "m" each just pass a round. Nothing is drawn and
// nobody strikes, though "m" still costs 2 mp. Only "b" leaves the battle.
TEST(BattleRound, NoEnemyDrawsNothingStrikesNothingAndOnlyRunLeaves) {
    Scenario sc;
    new_game_values(sc.state);
    sc.state.devil_damage = 500;
    sc.state.poltergeist_damage = 500;
    sc.state.devil_hp = 300;
    sc.state.poltergeist_hp = 300;
    bool page_blank_above_status = true;
    sc.then([&] {
        const morvane::ScreenPage& page = sc.platform.screen_page;
        // 15 text rows of 14 pixels each, the area above the status rows.
        for (int y = 0; y < 15 * 14; ++y)
            for (int x = 0; x < 640; ++x) page_blank_above_status = page_blank_above_status && page.pixel(x, y) == 0;
    });
    sc.press(" xm");
    sc.press("b");
    BattleWatch watch(sc);
    sc.run_from(Section::battle_round);
    EXPECT_TRUE(page_blank_above_status);
    EXPECT_EQ(watch.state().hp, 10000.0f);
    EXPECT_EQ(watch.state().mp, 23.0f);  // the cast still costs
    EXPECT_EQ(watch.state().devil_hp, 300.0f);
    EXPECT_EQ(watch.state().poltergeist_hp, 300.0f);
    EXPECT_EQ(count_of(sc.steps, 319), 4);  // the first round and one after each of " ", "x", "m"
    // Neither strike branch runs: 393 for the devil, 394 for the poltergeist.
    EXPECT_EQ(count_of(sc.steps, 393) + count_of(sc.steps, 394), 0);
    EXPECT_EQ(count_of(sc.steps, 412) + count_of(sc.steps, 413), 0);
    EXPECT_TRUE(contains_run(sc.steps, {440, 442, 442, 442, 442, 442, world_tick_entry}));
}

// ---- Battles met by the world tick ----

namespace {

// At this time of day the first world tick after typing an eight-letter
// file name meets a devil with 4480 hit points and a strike of 1911.
constexpr std::int64_t devil_at_first_tick_ms = 36'275'990;

}  // namespace

// At this clock the first world tick meets the devil, which strikes 1911 (10000 → 8089). "z" with
// no light type still costs 1 mp and writes 24 to the file. The round after it strikes again
// (6178). "b" then leaves to the world tick, which shows both numbers.
TEST(BattleFromWorldTick, NewGameMeetsADevilHealsAndRuns) {
    Scenario sc;
    sc.host.time_of_day_ms = devil_at_first_tick_ms;
    std::vector<std::string> status_rows;
    std::string tick_row_3;
    sc.press("2");
    // The eight-letter name, ended with Enter.
    sc.press("hero.sav\r");
    sc.then([&] {
        // Status rows are read at the battle's first key poll.
        for (int row : {1, 16, 17}) status_rows.push_back(sc.row_text(row));
    });
    sc.press("z");
    sc.press("b");
    sc.then([&] { tick_row_3 = sc.row_text(3); });
    BattleWatch watch(sc);
    sc.run();
    // Guards the clock constant: without this trace the rest of the test does not apply.
    ASSERT_TRUE(contains_run(sc.steps, {289, 290, 291, 299, 300, 311, 313, 314, 315, 316, 319}))
        << "the clock value no longer meets a devil at the first tick";
    EXPECT_EQ(status_rows, (std::vector<std::string>{"Devil ( 0 / 225) HP: 4480",
                                                     "HP: 8089 dark spell AP: 0  dark magic type:",
                                                     "MP: 25  light magic type:"}));
    EXPECT_TRUE(contains_run(sc.steps, {440, 442, 442, 442, 442, 442, world_tick_entry}));
    EXPECT_EQ(tick_row_3, "mp left: 24   hp left: 6178");
    EXPECT_EQ(number_at(sc.save_bytes("hero.sav"), 12), 24.0f);
    EXPECT_TRUE(sc.host.boxes.empty());
}

TEST(BattleFromWorldTick, LoadedGameWithNoLivesEndsAtTheFirstLoss) {
    Scenario sc;
    sc.host.time_of_day_ms = devil_at_first_tick_ms;
    // The save holds zero lives, so the first lost life reaches -1.
    write_save_file(sc.folder / "zero.sav", {0, 100, 0, 0});  // no lives, no mp, no potions
    sc.press("1");
    sc.press("zero.sav\r");
    // The first round plus five "x" rounds make six strikes. The sixth takes the hp to zero or
    // below.
    sc.press("xxxxx");  // five turns pass; the sixth strike takes the last hit points
    BattleWatch watch(sc);
    const auto outcome = sc.run();
    ASSERT_TRUE(contains_run(sc.steps, {291, 299})) << "the clock value no longer meets a devil at the first tick";
    // The opening round plus one round per "x".
    EXPECT_EQ(count_of(sc.steps, 319), 6);
    EXPECT_EQ(watch.state().lives, -1.0f);
    // Life loss with no revive, then lives at -1 lead into game over.
    EXPECT_TRUE(contains_run(sc.steps, {403, 404, 405, 405, 405, 405, 405, 406, game_over_entry}));
    // The run stops at game over instead of waiting for a key.
    EXPECT_TRUE(outcome.halted);
    EXPECT_EQ(number_at(sc.save_bytes("zero.sav"), 4), 12.0f);  // the ending stores 12
}
