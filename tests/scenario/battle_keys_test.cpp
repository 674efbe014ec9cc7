// The battle's key loop and its six actions: brute force, run, the spell
// book, light magic, dark magic with its animation, and potions.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/enemy_figures.h"
#include "tests/support/scenario.h"
#include "tests/support/battle_watch.h"
#include "tests/support/game_states.h"
#include "tests/support/save_bytes.h"
#include "tests/support/trace.h"

using morvane::test::step_range;
using morvane::test::BattleWatch;
using morvane::test::contains_run;
using morvane::test::count_of;
using morvane::test::devil_battle;
using morvane::test::join_steps;
using morvane::test::number_at;
using morvane::test::spell_screen_entry;
using morvane::test::world_tick_entry;

using morvane::Section;
using morvane::test::Scenario;

// ---- Brute force ----

struct BruteCase {
    const char* name;
    // Hit points the devil starts with. Each space press takes 100, so 250 with three presses ends
    // at -50, and 200 with two ends at exactly 0.
    float devil_hp;
    // Number of spaces pressed. This is also the number of rounds the devil strikes in, since the
    // opening round strikes and the killing press is not answered.
    int presses;
};
// Lets gtest print a case by its name instead of its raw bytes. The same name is used as the
// suffix of the instantiated test.
void PrintTo(const BruteCase& c, std::ostream* os) { *os << c.name; }


class BruteForce : public testing::TestWithParam<BruteCase> {};

// With three presses the rounds are: opening strike, then space to 150 and a strike, space to 50
// and a strike, space to -50 and the kill. That gives 3 strikes of 10, so hp ends at 9970.
TEST_P(BruteForce, KillsTheDevilAndCountsIt) {
    const BruteCase& c = GetParam();
    Scenario sc;
    // The third argument is the devil's strike: the hp check below expects 10 per round. This is
    // also why 10000 serves as the starting hp.
    devil_battle(sc.state, c.devil_hp, 10);
    // Set so the test can show that the kill clears it again.
    sc.state.psy_applied = 1;
    sc.state.devils_banished = 7;
    // One space per round, all queued before the run.
    sc.press(std::string(static_cast<std::size_t>(c.presses), ' '));
    // The run goes on past the battle into the world tick, so the outcome is read from the watch
    // rather than from sc.state.
    BattleWatch watch(sc);
    // Starting at the round means the devil strikes once before the first key poll.
    sc.run_from(Section::battle_round);
    const morvane::GameState& s = watch.state();
    EXPECT_EQ(s.devils_banished, 8.0f);
    EXPECT_EQ(s.devil_roll, 0.0f);
    EXPECT_EQ(s.psy_applied, 0.0f);
    EXPECT_EQ(s.devil_hp, c.devil_hp - 100.0f * static_cast<float>(c.presses));
    // One strike per round; the killing blow is not answered.
    EXPECT_EQ(s.hp, 10000.0f - 10.0f * static_cast<float>(c.presses));
    // Step 319 is passed once per round, so this counts the rounds.
    EXPECT_EQ(count_of(sc.steps, 319), c.presses);
    // The kill's tail, which ends at the world tick entry and not at another round.
    EXPECT_TRUE(contains_run(sc.steps, {426, 427, 427, 429, 430, 431, 432, 432, 432, 432, world_tick_entry}));
}

// The "set_up_with_zero" case shows that a devil set up with 0 hp is not noticed at set-up. It
// takes one press, ends at -100, and the player still takes the opening strike (hp 9990).
INSTANTIATE_TEST_SUITE_P(Cases, BruteForce,
                         testing::Values(BruteCase{"below_zero", 250, 3}, BruteCase{"exactly_zero", 200, 2},
                                         BruteCase{"set_up_with_zero", 0, 1}),
                         [](const testing::TestParamInfo<BruteCase>& case_info) { return std::string(case_info.param.name); });

// A space against a poltergeist goes through 426 to the next round without touching either enemy's
// hp, even though brute_ap is 100.
TEST(BruteForce, AgainstAPoltergeistPassesTheTurnWithNoDamage) {
    Scenario sc;
    sc.state.hp = 10000;
    sc.state.brute_ap = 100;
    sc.state.poltergeist_roll = 1;
    sc.state.poltergeist_hp = 50;
    sc.state.poltergeist_damage = 10;
    sc.state.devil_hp = 50;
    sc.press(" ");
    sc.trace_steps();
    sc.run_from(Section::battle_round);
    EXPECT_EQ(sc.state.poltergeist_hp, 50.0f);
    EXPECT_EQ(sc.state.devil_hp, 50.0f);
    EXPECT_EQ(sc.state.poltergeist_roll, 1.0f);
    // Two strikes of 10: the opening round and the round after the space. With no key left, the
    // run ends at the next poll.
    EXPECT_EQ(sc.state.hp, 9980.0f);
    EXPECT_TRUE(contains_run(sc.steps, {425, 426, 319}));
}

// ---- Run, spell book, other keys ----

TEST(Run, EndsTheBattleAtNoCost) {
    // "b" ends the battle and clears both rolls and every status effect. It keeps mp, potions, hp,
    // the devil's hp and enemy_colour exactly as they were.
    Scenario sc;
    devil_battle(sc.state, 3000, 10);
    sc.state.potions = 2;
    sc.state.poisoned = 1;
    sc.state.psy_applied = 1;
    sc.state.stun_turns = 3;
    sc.state.enemy_colour = 2;
    sc.press("b");
    BattleWatch watch(sc);
    // Started at the key loop, so no round strikes before the key and hp stays at 10000.
    sc.run_from(Section::battle_keys);
    const morvane::GameState& s = watch.state();
    EXPECT_EQ(s.devil_roll, 0.0f);
    EXPECT_EQ(s.poltergeist_roll, 0.0f);
    EXPECT_EQ(s.poisoned, 0.0f);
    EXPECT_EQ(s.psy_applied, 0.0f);
    EXPECT_EQ(s.stun_turns, 0.0f);
    EXPECT_EQ(s.mp, 25.0f);
    EXPECT_EQ(s.potions, 2.0f);
    EXPECT_EQ(s.hp, 10000.0f);
    EXPECT_EQ(s.devil_hp, 3000.0f);
    EXPECT_EQ(s.enemy_colour, 2.0f);
    EXPECT_EQ(watch.boxes(), 0u);  // no file was touched: none is open
    // 425 is the key poll and 440 the run branch. The battle leaves straight to the world tick.
    EXPECT_TRUE(contains_run(sc.steps, {424, 425, 440, 442, 442, 442, 442, 442, world_tick_entry}));
}

// "v" marks that the spell screen was opened from a battle and jumps to it. devil_roll stays 1, so
// the battle is not over.
TEST(SpellBook, SetsTheFlagAndOpensTheScreen) {
    Scenario sc;
    devil_battle(sc.state, 3000, 10);
    sc.press("v");
    BattleWatch watch(sc);
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(watch.state().from_battle, 1.0f);
    EXPECT_EQ(watch.state().devil_roll, 1.0f);
    EXPECT_TRUE(contains_run(sc.steps, {425, 445, 446, spell_screen_entry}));
}

TEST(KeyLoop, OtherKeysAndEmptyPollsPollAgainWithoutARound) {
    Scenario sc;
    devil_battle(sc.state, 3000, 10);
    sc.state.potions = 1;
    // Keys are matched case-sensitively: the upper-case forms of the action keys are ignored like
    // any other key.
    sc.press("BMXZV");
    sc.press_code('\r');
    // An extended key with its scan code in the high byte (0x48 * 256 = 18432).
    sc.press_code(0x48 * 256);  // Up
    sc.press("1q");
    // Three polls that find no key at all.
    sc.idle(3);
    sc.press("b");
    BattleWatch watch(sc);
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(count_of(sc.steps, 319), 0);
    // One poll per input: 5 letters, Enter, Up, "1", "q", 3 idle polls and the final "b" make 13.
    EXPECT_GE(count_of(sc.steps, 425), 13);
    // None of the five action branches (brute 426, spell book 445, light 450, dark 457, potion
    // 544) is entered.
    EXPECT_EQ(count_of(sc.steps, 426) + count_of(sc.steps, 445) + count_of(sc.steps, 450) +
                  count_of(sc.steps, 457) + count_of(sc.steps, 544),
              0);
    EXPECT_EQ(watch.state().mp, 25.0f);
    EXPECT_EQ(watch.state().potions, 1.0f);
    EXPECT_EQ(watch.state().hp, 10000.0f);
    EXPECT_EQ(watch.state().devil_roll, 0.0f);  // "b" at last
}

// ---- Light magic and potions ----

struct LightCase {
    const char* name;
    // mp and light_ap before pressing "z".
    float mp, light_ap;
    // mp and hp the cast should leave.
    float mp_after, hp_after;
    // Whether light.sav should hold the 15 written bytes, or stay empty because the cast was
    // refused.
    bool written;
};
void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }


class LightMagic : public testing::TestWithParam<LightCase> {};

// Above 0 mp, "z" costs 1, adds light_ap to hp and writes the new mp at byte 12 of the open file.
// At 0 or below, nothing changes and nothing is written. Example "heals": mp 5 → 4, hp 1000 + 300
// = 1300.
TEST_P(LightMagic, WritesTheLoweredMpAtTwelveAndHeals) {
    const LightCase& c = GetParam();
    Scenario sc;
    // A strike of 0 lets hp_after show the heal alone, though the round after the cast still runs.
    devil_battle(sc.state, 3000, 0);
    sc.state.hp = 1000;
    sc.state.mp = c.mp;
    sc.state.light_ap = c.light_ap;
    sc.state.light_type_name = "hel";
    // Opens the file under number 1, which the cast writes to. Without it the write fails, as the
    // next test shows.
    sc.platform.open_file("light.sav", 1);
    sc.press("z");
    sc.trace_steps();
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(sc.state.mp, c.mp_after);
    EXPECT_EQ(sc.state.hp, c.hp_after);
    const auto bytes = sc.save_bytes("light.sav");
    if (c.written) {
        ASSERT_EQ(bytes.size(), 15u);
        EXPECT_EQ(number_at(bytes, 12), c.mp_after);
    } else {
        EXPECT_TRUE(bytes.empty());
    }
    // No error box, even in the refused cases.
    EXPECT_TRUE(sc.host.boxes.empty());
    EXPECT_EQ(count_of(sc.steps, 319), 1);  // the turn passes either way
}

INSTANTIATE_TEST_SUITE_P(Cases, LightMagic,
                         testing::Values(LightCase{"heals", 5, 300, 4, 1300, true},
                                         LightCase{"last_point", 1, 0, 0, 1000, true},
                                         LightCase{"refused_at_zero", 0, 300, 0, 1000, false},
                                         LightCase{"refused_below_zero", -1, 300, -1, 1000, false}),
                         [](const testing::TestParamInfo<LightCase>& case_info) { return std::string(case_info.param.name); });

// Without an open file the write raises error 52 at step 453. The heal and the mp cost still
// stand: hp 10000 + 300 = 10300 with no cap.
TEST(LightMagic, AFailedWriteIsReportedAtStep453AndTheHealStillHappens) {
    Scenario sc;
    devil_battle(sc.state, 3000, 0);
    sc.state.mp = 5;
    sc.state.light_ap = 300;
    sc.press("z");  // no save file is open
    sc.run_from(Section::battle_keys);
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Unhandled Error #52");
    EXPECT_NE(sc.host.boxes[0].text.find("Line: 453 "), std::string::npos);
    EXPECT_EQ(sc.state.mp, 4.0f);
    EXPECT_EQ(sc.state.hp, 10300.0f);
}

// "z" first lowers mp 5 → 4 and writes it to the file. The first "x" turns the one potion into 3
// mp (7). The second finds none and changes nothing. The file is unchanged after the potions, so
// potions are not written.
TEST(Potion, AddsThreeAndIsNotWritten) {
    Scenario sc;
    devil_battle(sc.state, 3000, 0);
    sc.state.mp = 5;
    sc.state.potions = 1;
    sc.platform.open_file("potion.sav", 1);
    // Snapshot of the file right after the light cast, to compare against at the end.
    std::vector<std::uint8_t> after_light;
    std::vector<float> mp, potions;
    auto record = [&] {
        mp.push_back(sc.state.mp);
        potions.push_back(sc.state.potions);
    };
    sc.press("z");
    // Runs at the poll after the cast's round, before "x" is read.
    sc.then([&] { after_light = sc.save_bytes("potion.sav"); });
    sc.press("x");
    sc.then(record);
    sc.press("x");  // none left
    sc.then(record);
    sc.trace_steps();
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(mp, (std::vector<float>{7, 7}));
    EXPECT_EQ(potions, (std::vector<float>{0, 0}));
    EXPECT_EQ(sc.save_bytes("potion.sav"), after_light);
    ASSERT_EQ(after_light.size(), 15u);
    EXPECT_EQ(number_at(after_light, 12), 4.0f);
    // The potion branch taken with a potion left, through 546 and 547.
    EXPECT_TRUE(contains_run(sc.steps, {544, 546, 547, 548, 319}));
    // The same branch with none left, through 545 only. The turn still passes.
    EXPECT_TRUE(contains_run(sc.steps, {544, 545, 548, 319}));
}

// ---- Dark magic ----

TEST(DarkMagic, PsyStunsExactlyFourStrikes) {
    // "m" with "psy" costs 2 mp and skips the strikes of the next four rounds. The fifth round
    // strikes for 100. Records are taken after the cast's round and after each "x", so the first
    // four show 10000.
    Scenario sc;
    devil_battle(sc.state, 4000, 100);
    sc.state.dark_type_name = "psy";
    std::vector<float> hp, colour;
    std::vector<int> ink;
    auto record = [&] {
        hp.push_back(sc.state.hp);
        colour.push_back(sc.state.enemy_colour);
        // The ink of the top-left cell, which follows enemy_colour: 9 while psy applies.
        ink.push_back(sc.cell_foreground(1, 1));
    };
    sc.press("m");
    for (int round = 0; round < 5; ++round) {
        sc.then(record);
        sc.press("x");
    }
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(hp, (std::vector<float>{10000, 10000, 10000, 10000, 9900}));
    EXPECT_EQ(colour, (std::vector<float>{9, 9, 9, 9, 9}));
    EXPECT_EQ(ink, (std::vector<int>{9, 9, 9, 9, 9}));
    EXPECT_EQ(sc.state.mp, 23.0f);
    EXPECT_EQ(sc.state.psy_applied, 1.0f);
}

// A second "psy" costs 2 mp again and still deals dark_ap (4000 - 2·100 = 3800). It does not reset
// the stun, which keeps counting down from 4 to 3.
TEST(DarkMagic, RepeatedPsyDoesNotStunAgainButStillCostsAndHurts) {
    Scenario sc;
    devil_battle(sc.state, 4000, 100);
    sc.state.dark_type_name = "psy";
    sc.state.dark_ap = 100;
    std::vector<float> stun;
    sc.press("m");
    sc.then([&] { stun.push_back(sc.state.stun_turns); });
    sc.press("m");
    sc.then([&] { stun.push_back(sc.state.stun_turns); });
    sc.trace_steps();
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(stun, (std::vector<float>{4, 3}));
    EXPECT_EQ(sc.state.mp, 21.0f);
    EXPECT_EQ(sc.state.devil_hp, 3800.0f);
    // 5000 animation passes per cast, two casts.
    EXPECT_EQ(count_of(sc.steps, 469), 10000);
    // The stun is set only by the first cast.
    EXPECT_EQ(count_of(sc.steps, 461), 1);
    // The repeated cast goes from 460 straight to 463, leaving out 461.
    EXPECT_TRUE(contains_run(sc.steps, {459, 460, 463, 467}));
}

// With dark_ap at its default 0, the cast itself does no damage. The poison then takes 256 each
// round: 1000 → 744 → 488 → 232 → -24, which kills in the fourth round. Its colour 2 replaces
// psy's 9 in the ink.
TEST(DarkMagic, PsnPoisonsAndWinsTheColourOverPsy) {
    Scenario sc;
    devil_battle(sc.state, 1000, 10);
    sc.state.psy_applied = 1;  // "psy" was cast before
    sc.state.dark_type_name = "psn";
    std::vector<float> devil_hp;
    std::vector<int> ink;
    auto record = [&] {
        devil_hp.push_back(sc.state.devil_hp);
        ink.push_back(sc.cell_foreground(1, 1));
    };
    sc.press("m");
    for (int round = 0; round < 3; ++round) {
        sc.then(record);
        sc.press("x");
    }
    BattleWatch watch(sc);
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(devil_hp, (std::vector<float>{744, 488, 232}));
    EXPECT_EQ(ink, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(watch.state().devils_banished, 1.0f);
    EXPECT_EQ(watch.state().poisoned, 0.0f);
    EXPECT_EQ(watch.state().devil_hp, -24.0f);
    // The devil's kill tail, the same one the poison round uses.
    EXPECT_TRUE(contains_run(sc.steps, {333, 333, 333, 333, world_tick_entry}));
}

// At 1 mp the first "m" is still cast: mp drops by 2 to -1 and 100 comes off the devil. The second
// "m" and the "z" are refused at 458 and 451. Each key still passes a round, giving 3 rounds. The
// large light_ap shows that no heal happened.
TEST(DarkMagic, CastAtOneMpLeavesMinusOneAndThenMagicIsRefused) {
    Scenario sc;
    devil_battle(sc.state, 4000, 0);
    sc.state.mp = 1;
    sc.state.light_ap = 500;
    sc.state.dark_ap = 100;
    sc.platform.open_file("refused.sav", 1);
    sc.press("mmz");
    sc.trace_steps();
    sc.run_from(Section::battle_keys);
    EXPECT_EQ(sc.state.mp, -1.0f);
    EXPECT_EQ(sc.state.hp, 10000.0f);
    EXPECT_EQ(sc.state.devil_hp, 3900.0f);
    EXPECT_EQ(count_of(sc.steps, 469), 5000);
    EXPECT_EQ(count_of(sc.steps, 319), 3);
    EXPECT_TRUE(contains_run(sc.steps, {457, 458, 319}));
    EXPECT_TRUE(contains_run(sc.steps, {450, 451, 319}));
    // The refused "z" writes nothing.
    EXPECT_TRUE(sc.save_bytes("refused.sav").empty());
}

// The animation: 5000 passes of the figure moved 7 pixels left on a cleared
// screen, with an event check after every step.
struct AnimationCase {
    // Names the instantiated case.
    const char* name;
    // True to animate against a devil, false for a poltergeist.
    bool devil;
};
void PrintTo(const AnimationCase& c, std::ostream* os) { *os << c.name; }


class DarkMagicAnimation : public testing::TestWithParam<AnimationCase> {};

// The cast runs 5000 passes and then clears the counter back to 0. The page is captured at the
// first event check of step 520, after the last pass, and must hold only the chosen figure with
// every pixel shifted 7 left.
TEST_P(DarkMagicAnimation, FiveThousandPassesOfTheMovedFigure) {
    const bool devil = GetParam().devil;
    Scenario sc;
    devil_battle(sc.state, 4000, 0);
    sc.state.devil_roll = devil ? 1 : 0;
    sc.state.poltergeist_roll = devil ? 0 : 1;
    sc.state.poltergeist_hp = 4000;
    std::vector<std::uint8_t> page_after;
    // Every event check is traced into sc.steps, so the counts below include the checks inside
    // each pass.
    sc.platform.observe_event_checks([&](int step) {
        sc.steps.push_back(step);
        if (step == 520 && page_after.empty()) page_after = sc.platform.screen_page.pixels;
    });
    sc.press("m");
    sc.run_from(Section::battle_keys);

    EXPECT_EQ(count_of(sc.steps, 468), 5000);
    EXPECT_EQ(count_of(sc.steps, 469), 5000);
    EXPECT_EQ(count_of(sc.steps, 516), 1);
    EXPECT_EQ(sc.state.dark_anim_count, 0.0f);
    EXPECT_EQ(sc.state.mp, 23.0f);
    // One pass: the shared 468, 469, then one branch per figure, with one step per drawn run.
    const std::vector<int> pass = devil ? join_steps({{468, 469, 488}, step_range(489, 513)})
                                        : join_steps({{468, 469, 470}, step_range(471, 485)});
    // Passes follow each other directly, each ending where the next 468 begins.
    EXPECT_TRUE(contains_run(sc.steps, join_steps({pass, {468}})));
    // 467 enters the first pass.
    EXPECT_TRUE(contains_run(sc.steps, join_steps({{467}, pass})));
    // The last pass leaves through 516 to 520.
    EXPECT_TRUE(contains_run(sc.steps, {devil ? 513 : 485, 516, 520, 521, 522}));

    std::set<std::pair<int, int>> expected;
    const int colour = devil ? morvane::enemy_figures::devil_colour : morvane::enemy_figures::poltergeist_colour;
    // Each run covers x1..x2 inclusive on row y. Shifting both ends by -7 gives the expected
    // pixels.
    auto add_runs = [&](const auto& runs) {
        for (const auto& r : runs)
            for (int x = static_cast<int>(r.x1) - 7; x <= static_cast<int>(r.x2) - 7; ++x)
                expected.insert({x, static_cast<int>(r.y)});
    };
    if (devil)
        add_runs(morvane::enemy_figures::devil_runs);
    else
        add_runs(morvane::enemy_figures::poltergeist_runs);
    // One byte per pixel on a 640 × 350 page.
    ASSERT_EQ(page_after.size(), 640u * 350u);
    std::set<std::pair<int, int>> drawn;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            const int c = page_after[static_cast<std::size_t>(y) * 640 + x];
            // Background pixels are 0. Every other pixel must carry the figure's colour.
            if (c == 0) continue;
            EXPECT_EQ(c, colour);
            drawn.insert({x, y});
        }
    // Equality also proves that nothing but the shifted figure is left on the cleared page.
    EXPECT_EQ(drawn, expected);
    // Checks that a shifted left end from the figure data is among the expected pixels.
    EXPECT_TRUE(expected.count({devil ? 143 : 136, devil ? 34 : 32}));  // the moved left ends
}

INSTANTIATE_TEST_SUITE_P(Enemies, DarkMagicAnimation,
                         testing::Values(AnimationCase{"devil", true}, AnimationCase{"poltergeist", false}),
                         [](const testing::TestParamInfo<AnimationCase>& case_info) { return std::string(case_info.param.name); });

struct DarkKillCase {
    const char* name;
    bool devil;
    // Hit points of the met enemy and the cast's dark_ap.
    float enemy_hp, dark_ap;
    // Stored as dark_type_name before the cast.
    const char* type;
    // Whether the cast should banish the enemy.
    bool kill;
};
void PrintTo(const DarkKillCase& c, std::ostream* os) { *os << c.name; }


class DarkMagicDamage : public testing::TestWithParam<DarkKillCase> {};

// The met enemy loses dark_ap and the other enemy's 900 stays untouched. A result of 0 or below
// banishes: 500 - 500 = 0 kills, while 501 - 500 = 1 survives.
TEST_P(DarkMagicDamage, HurtsTheEnemyAndBanishesAtZero) {
    const DarkKillCase& c = GetParam();
    Scenario sc;
    // Both hps and the strike start at 0. The roll and hps are set just below.
    devil_battle(sc.state, 0, 0);
    sc.state.devil_roll = c.devil ? 1 : 0;
    sc.state.poltergeist_roll = c.devil ? 0 : 1;
    (c.devil ? sc.state.devil_hp : sc.state.poltergeist_hp) = c.enemy_hp;
    (c.devil ? sc.state.poltergeist_hp : sc.state.devil_hp) = 900;
    sc.state.dark_ap = c.dark_ap;
    sc.state.dark_type_name = c.type;
    sc.press("m");
    BattleWatch watch(sc);
    sc.run_from(Section::battle_keys);
    const morvane::GameState& s = watch.state();
    EXPECT_EQ(c.devil ? s.devil_hp : s.poltergeist_hp, c.enemy_hp - c.dark_ap);
    EXPECT_EQ(c.devil ? s.poltergeist_hp : s.devil_hp, 900.0f);
    EXPECT_EQ(s.mp, 23.0f);
    EXPECT_EQ(s.devils_banished, c.kill && c.devil ? 1.0f : 0.0f);
    EXPECT_EQ(s.poltergeists_banished, c.kill && !c.devil ? 1.0f : 0.0f);
    // While the enemy lives exactly one roll is still set. A kill clears both.
    EXPECT_EQ(s.devil_roll + s.poltergeist_roll, c.kill ? 0.0f : 1.0f);
    if (c.kill) {
        EXPECT_EQ(s.poisoned + s.psy_applied + s.stun_turns, 0.0f);
        // The kill tail differs by enemy. Because it goes to the world tick, no round (319)
        // follows the cast.
        const int last = c.devil ? 529 : 537;
        EXPECT_TRUE(contains_run(sc.steps, {last, last, last, last, world_tick_entry}));
        EXPECT_EQ(count_of(sc.steps, 319), 0);
    } else {
        // A survivor passes 524 (devil) or 525 (poltergeist) twice after 522, then one round.
        EXPECT_TRUE(contains_run(sc.steps, {522, c.devil ? 524 : 525, c.devil ? 524 : 525}));
        EXPECT_EQ(count_of(sc.steps, 319), 1);
    }
}

// "no_spell_chosen..." shows that a cast of 0 power still banishes a devil whose hp is already 0.
// The test is made at the cast, not at set-up.
INSTANTIATE_TEST_SUITE_P(
    Cases, DarkMagicDamage,
    testing::Values(DarkKillCase{"devil_to_exactly_zero", true, 500, 500, "non", true},
                    DarkKillCase{"devil_survives_at_one", true, 501, 500, "non", false},
                    DarkKillCase{"no_spell_chosen_banishes_a_zero_hp_devil", true, 0, 0, "", true},
                    DarkKillCase{"psy_kill_clears_the_stun", true, 100, 500, "psy", true},
                    DarkKillCase{"psn_kill_clears_the_poison", false, 100, 500, "psn", true},
                    DarkKillCase{"poltergeist_to_below_zero", false, 300, 500, "non", true},
                    DarkKillCase{"poltergeist_survives", false, 3000, 500, "non", false}),
    [](const testing::TestParamInfo<DarkKillCase>& case_info) { return std::string(case_info.param.name); });
