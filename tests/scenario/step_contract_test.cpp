// The step contract across the whole game: every event check that a run
// reports comes from a step with work, under a number from 0 (the tune's
// wait) to 811; and the main paths of a few sections report their steps in
// the expected order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"
#include "tests/support/draws.h"
#include "tests/support/game_states.h"
#include "tests/support/trace.h"

using morvane::test::between;
using morvane::test::Draws;
using morvane::test::find_clock;
using morvane::test::step_range;
using morvane::test::join_steps;
using morvane::test::new_game_values;
using morvane::test::quiet_map;

namespace morvane {
namespace {

using test::new_game_file_values;
using test::Scenario;
using test::SpellRecord;
using test::write_save_file;

// ---- The steps without work ----

// Plain jumps, ends of blocks and loops, and empty steps: 121 steps that make
// no event check.
constexpr std::pair<int, int> steps_without_work[] = {
    {16, 16},   {24, 24},   {31, 32},   {34, 34},   {71, 71},   {87, 88},   {90, 91},   {148, 148}, {155, 156},
    {165, 165}, {217, 217}, {224, 227}, {235, 235}, {253, 256}, {264, 264}, {266, 269}, {274, 274}, {279, 279},
    {282, 282}, {284, 287}, {298, 298}, {301, 301}, {303, 303}, {308, 310}, {312, 312}, {317, 318}, {325, 325},
    {334, 337}, {342, 347}, {365, 365}, {391, 391}, {402, 402}, {407, 408}, {428, 428}, {433, 439}, {441, 441},
    {443, 444}, {447, 449}, {455, 456}, {464, 465}, {486, 487}, {514, 515}, {517, 519}, {523, 523}, {530, 533},
    {538, 543}, {549, 551}, {554, 554}, {564, 564}, {566, 566}, {641, 641}, {648, 648}, {672, 672}, {709, 709},
    {711, 711}, {748, 748}, {754, 756}, {760, 760}, {773, 773}, {780, 781}, {792, 796},
};

// Ranges are inclusive: {31, 32} adds 2.
constexpr int count_steps_without_work() {
    int n = 0;
    for (const auto& [first, last] : steps_without_work) n += last - first + 1;
    return n;
}
// If the table is edited so that it no longer covers 121 steps, this fails at compile time.
static_assert(count_steps_without_work() == 121);

// Linear scan over the inclusive ranges. A step that falls in any range counts as a step without
// work.
bool without_work(int step) {
    for (const auto& [first, last] : steps_without_work)
        if (step >= first && step <= last) return true;
    return false;
}

// The highest step number. The coverage test scans 1 to 811, and any report above it is wrong.
constexpr int last_step = 811;

// ---- Helpers ----

// The rolls of a tick on a map with nothing placed, the player standing on
// no object: the draws in the order of steps 50-81, 94-204 and 289-295.
struct FirstTick {
    // Floats, because the draws are compared with whole-number rolls such as 3 and 4.
    float scroll = 0, potion = 0, weapon = 0;
    bool encounter = false;
};

// The draws must be taken in the tick's order, or every later roll shifts. A placed potion (3) or
// weapon (4) uses two more draws, 600 then 300. A scroll roll of 1 or 2 first uses the spell's
// draws, the light ones when the roll is 2.
FirstTick first_tick(Draws& d) {
    FirstTick t;
    t.scroll = d.draw(300);
    t.potion = d.draw(400);
    if (t.potion == 3) d.draw(600), d.draw(300);
    t.weapon = d.draw(200);
    if (t.weapon == 4) d.draw(600), d.draw(300);
    if (t.scroll == 1 || t.scroll == 2) test::roll_spell(d, t.scroll == 2, true);
    // The || skips the 9000 draw when the 6500 draw is 1, just as the tick does.
    t.encounter = d.draw(6500) == 1 || d.draw(9000) == 1;
    return t;
}

void open_save(Scenario& sc) { sc.platform.open_file("contract.sav", 1); }

// A battle of a new game against the enemies whose rolls are set, the save
// file open.
void battle(Scenario& sc, bool devil, bool poltergeist) {
    // The enemies get 5000 hit points and 10 damage each. A test that needs an enemy to fall
    // lowers the hit points itself, as devil_poisoned_away does with 200.
    new_game_values(sc.state);
    open_save(sc);
    GameState& s = sc.state;
    // A roll of 1 puts that enemy in the battle, and 0 leaves it out.
    s.devil_roll = devil ? 1 : 0;
    s.poltergeist_roll = poltergeist ? 1 : 0;
    s.devil_hp = s.poltergeist_hp = 5000;
    s.devil_damage = s.poltergeist_damage = 10;
    s.enemy_colour = 7;
}

// ---- The scenarios ----

struct Play {
    const char* name;
    // Called once per test with a fresh Scenario.
    std::function<void(Scenario&)> play;  // prepares the state and the script, and runs
    std::vector<int> reaches;              // steps that the scenario is there to reach
};
// GoogleTest prints a parameter with this, so a failure names the scenario instead of dumping
// bytes.
void PrintTo(const Play& p, std::ostream* os) { *os << p.name; }

// A tick on an empty map that places one object (1 a dark scroll, 2 a light
// scroll, 3 a potion, 4 a weapon: the roll that places it) and meets no
// enemy; at the next poll the player steps onto the object's anchor, and the
// 6000th poll runs the tick that picks it up.
void place_and_pick_up(Scenario& sc, int object) {
    // find_clock searches for a clock value whose draws meet the predicate. That value becomes the
    // time of day, which fixes the tick's rolls. Object 1 needs a scroll roll of 1 and object 2 a
    // scroll roll of 2, with nothing else placed.
    const std::int64_t ms = find_clock([object](Draws& d) {
        const FirstTick t = first_tick(d);
        const int placed = (t.scroll == 1 || t.scroll == 2) + (t.potion == 3) + (t.weapon == 4);
        const float roll = object <= 2 ? t.scroll : object == 3 ? t.potion : t.weapon;
        return placed == 1 && roll == static_cast<float>(object) && !t.encounter;
    });
    new_game_values(sc.state);
    sc.state.weapon_held = 1;  // a second weapon: the held bonus is taken off first
    sc.state.weapon_bonus = 10;
    sc.state.brute_ap = 110;
    open_save(sc);
    sc.host.time_of_day_ms = ms;
    // The callback runs between the polls, after placement has set the object's coordinates. The
    // arrays are indexed object - 1, and both scrolls share scroll_x and scroll_y.
    sc.then([&sc, object] {
        GameState& s = sc.state;
        const Number x[] = {s.scroll_x, s.scroll_x, s.potion_x, s.weapon_x};
        const Number y[] = {s.scroll_y, s.scroll_y, s.potion_y, s.weapon_y};
        s.player_x = x[object - 1];
        s.player_y = y[object - 1];
        s.poll_count = 5999;
    });
    sc.idle(1);
    sc.run_from(Section::world_tick);
}

// A tick on a quiet map whose encounter roll meets the enemy.
void meet(Scenario& sc, bool devil) {
    // A devil needs the first draw to be 1. A poltergeist needs the first draw not to be 1 and the
    // second to be 1, which matches the short-circuit order in first_tick.
    const std::int64_t ms = find_clock([devil](Draws& d) {
        const float devil_roll = d.draw(6500);
        return devil ? devil_roll == 1 : devil_roll != 1 && d.draw(9000) == 1;
    });
    new_game_values(sc.state);
    quiet_map(sc.state);
    sc.host.time_of_day_ms = ms;
    sc.press("b");
    sc.run_from(Section::world_tick);
}

// A tick with a scroll lying on a quiet map whose first power draw is below
// 250, so the power loop runs again.
void power_drawn_again(Scenario& sc, bool light) {
    new_game_values(sc.state);
    quiet_map(sc.state);
    sc.state.scroll_roll = light ? 2 : 1;
    // The light scroll's power is drawn from 1000 and the dark scroll's from 2500. A result under
    // 250 sends the loop round again.
    sc.host.time_of_day_ms = find_clock([light](Draws& d) { return d.draw(light ? 1000 : 2500) < 250; });
    sc.run_from(Section::world_tick);
}

const SpellRecord dark_record{6, 6, 6, 1, 1, 777, 0, 3};
const SpellRecord light_record{0, 11, 5, 2, 1, 555, 42, 3};

// Built anew on each call, so the coverage test and the parameterised suite each run their own
// copies.
std::vector<Play> plays() {
    return {
        {"new_game_from_the_title",
         [](Scenario& sc) {
             sc.press("3");  // dropped by the menu
             sc.press("2");
             sc.press("new.sav\r");
             sc.press("8264");
             sc.press("1");   // the spell book
             sc.press("x ");  // the next record, then back to the world
             sc.run();
         },
         join_steps({step_range(1, 13), {15}, step_range(25, 30), {33, 552, 553, 555, 556, 557, 558, 559, 560, 567, 767, 766}})},
        {"load_from_the_title",
         [](Scenario& sc) {
             write_save_file(sc.folder / "old.sav", new_game_file_values);
             sc.press("1");
             sc.press("old.sav\r");
             sc.press("6");
             sc.run();
         },
         join_steps({{14}, step_range(17, 23), {33, 559}})},
        {"load_whose_open_fails",
         [](Scenario& sc) {
             sc.press("1");
             sc.press("\r");  // an empty name: every error answered Yes
             sc.run();
         },
         step_range(19, 23)},
        {"tick_on_a_quiet_map",
         [](Scenario& sc) {
             new_game_values(sc.state);
             quiet_map(sc.state);
             sc.press("b");
             sc.run_from(Section::world_tick);
         },
         {49, 52, 53, 56, 72, 75, 228, 257, 289, 290, 292, 294, 295, 297, 552}},
        {"tick_places_and_picks_up_a_dark_scroll", [](Scenario& sc) { place_and_pick_up(sc, 1); },
         join_steps({{50, 51, 92, 93}, step_range(94, 102), step_range(104, 107), {120, 121, 134, 135}, step_range(149, 154),
               step_range(229, 234), step_range(236, 252), {563, 565}})},
        {"tick_places_and_picks_up_a_light_scroll", [](Scenario& sc) { place_and_pick_up(sc, 2); },
         join_steps({{157, 158}, step_range(159, 164), step_range(166, 168), step_range(170, 176), {189, 190, 203, 204},
               step_range(218, 223), step_range(229, 234), step_range(236, 252)})},
        {"tick_places_and_picks_up_a_potion", [](Scenario& sc) { place_and_pick_up(sc, 3); },
         join_steps({step_range(54, 70), step_range(257, 263), {265}})},
        {"tick_places_and_picks_up_a_weapon", [](Scenario& sc) { place_and_pick_up(sc, 4); },
         join_steps({step_range(73, 86), {89}, step_range(270, 273), {275, 276, 277, 278, 280, 281, 283}})},
        {"tick_meets_a_devil", [](Scenario& sc) { meet(sc, true); }, {289, 290, 291, 299, 300, 311, 313, 316}},
        {"tick_meets_a_poltergeist", [](Scenario& sc) { meet(sc, false); },
         {294, 295, 296, 299, 300, 302, 304, 307}},
        {"tick_with_every_devil_banished",
         [](Scenario& sc) {
             new_game_values(sc.state);
             quiet_map(sc.state);
             // 225 devils banished stops new devils from being met while poltergeists remain. The
             // victory play sets both this count and 57 poltergeists.
             sc.state.devils_banished = 225;
             sc.run_from(Section::world_tick);
         },
         {40, 288, 292, 294}},
        {"tick_with_every_poltergeist_banished",
         [](Scenario& sc) {
             new_game_values(sc.state);
             quiet_map(sc.state);
             sc.state.poltergeists_banished = 57;
             sc.run_from(Section::world_tick);
         },
         {289, 293, 297}},
        {"both_enemies_set_up_then_run",
         [](Scenario& sc) {
             // Both rolls are 1, so the setup places both enemies before the round.
             battle(sc, true, true);
             sc.press("b");
             sc.run_from(Section::battle_setup);
         },
         join_steps({{299, 300, 302}, step_range(304, 307), {311}, step_range(313, 316), {412, 413, 440, 442}})},
        {"devil_battle_with_every_action",
         [](Scenario& sc) {
             battle(sc, true, false);
             GameState& s = sc.state;
             s.devil_hp = 450;
             s.potions = 1;
             s.dark_type = 1;  // "psy", also after the spell book names it anew
             s.dark_type_name = "psy";
             s.light_ap = 5;
             // An ignored key, brute force, light magic, a potion, none left,
             // the stun, three blows while stunned, the spell book and back,
             // and the blow that banishes the devil.
             sc.press("q zxxm   v  ");
             sc.run_from(Section::battle_round);
         },
         join_steps({{319, 320, 321, 323, 324, 348, 366}, step_range(367, 390), {392, 393}, step_range(409, 412), step_range(414, 427),
               {429, 430, 431, 432, 445, 446, 450, 452, 453, 454, 457, 459, 461, 462, 463, 467, 468, 469, 488},
               step_range(489, 513), {516, 520, 521, 522, 524, 544, 545, 546, 547, 548, 567, 766}})},
        {"poltergeist_poisoned_away",
         [](Scenario& sc) {
             battle(sc, false, true);
             sc.state.poltergeist_hp = 300;
             sc.state.dark_type_name = "psn";
             sc.press("m ");  // the poison, then a blow that finds no devil
             sc.run_from(Section::battle_round);
         },
         join_steps({{326, 327, 329, 338, 339, 340, 341, 349}, step_range(350, 364),
               {394, 413, 426, 466, 470}, step_range(471, 485), {525, 534}})},
        {"devil_poisoned_away",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.devil_hp = 200;
             // The poison is already in effect when the round starts, and the devil's 200 hit
             // points let it finish the devil.
             sc.state.poisoned = 1;
             sc.run_from(Section::battle_round);
         },
         {326, 327, 328, 330, 331, 332, 333, 33}},
        {"devil_banished_by_dark_magic_a_second_stun",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.dark_type_name = "psy";
             // With psy_applied already 1, the psy spell takes the path of a second stun.
             sc.state.psy_applied = 1;
             sc.state.dark_ap = 6000;
             sc.press("m");
             sc.run_from(Section::battle_round);
         },
         {459, 460, 463, 524, 526, 527, 528, 529}},
        {"poltergeist_banished_by_dark_magic",
         [](Scenario& sc) {
             battle(sc, false, true);
             sc.state.dark_ap = 6000;
             sc.press("m");
             sc.run_from(Section::battle_round);
         },
         {525, 534, 535, 536, 537}},
        {"magic_refused_without_magic_points",
         [](Scenario& sc) {
             battle(sc, true, false);
             // With no magic points, the magic key is refused and the round goes on to the "b"
             // key.
             sc.state.mp = 0;
             sc.press("zmb");
             sc.run_from(Section::battle_round);
         },
         {450, 451, 457, 458, 440, 442}},
        {"a_life_lost",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.hp = 5;
             sc.state.psy_applied = 1;  // no stun left: the round strikes
             sc.run_from(Section::battle_round);
         },
         {320, 321, 322, 324, 393, 395, 401, 403, 404, 405, 33}},
        {"no_magic_points_at_the_life_loss",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.hp = 5;
             sc.state.mp = 0;
             sc.run_from(Section::battle_round);
         },
         {395, 396, 401, 403}},
        {"revived",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.hp = 5;
             // A "rev" light spell with 500 magic points revives the player instead of taking a
             // life.
             sc.state.light_type_name = "rev";
             sc.state.light_ap = 500;
             sc.press("b");
             sc.run_from(Section::battle_round);
         },
         {395, 397, 398, 399, 400, 409}},
        {"game_over",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.hp = 5;
             // No lives left, so the lost life leads into the game-over steps 797 to 802.
             sc.state.lives = 0;
             sc.run_from(Section::battle_round);
         },
         join_steps({{395, 403, 404, 405, 406}, step_range(797, 802)})},
        {"victory",
         [](Scenario& sc) {
             new_game_values(sc.state);
             open_save(sc);
             // Both banished counts at once lead into the victory steps 804 to 810, whose tune
             // reports step 0.
             sc.state.devils_banished = 225;
             sc.state.poltergeists_banished = 57;
             sc.run_from(Section::world_tick);
         },
         join_steps({{0, 40}, step_range(804, 810)})},
        {"spell_book_browsed_and_chosen_from",
         [](Scenario& sc) {
             // Seven records: dark and light ones, one of kind 7, and odd word indices and type
             // codes.
             write_save_file(sc.folder / "book.sav", new_game_file_values,
                             {dark_record, light_record, {1, 2, 3, 7, 2, 100, 0, 3}, {11, 0, 3, 1, 2, 300, 0, 3},
                              {4, 9, 10, 1, 5, 250, 0, 3}, {2, 3, 7, 2, 0, 900, 1, 3}, {5, 8, 1, 1, 0, 260, 0, 3}});
             sc.platform.open_file("book.sav", 1);
             new_game_values(sc.state);
             quiet_map(sc.state);
             // Choose each record in turn, go past the end, come back to the
             // first record and beyond it, and leave for the world.
             sc.press("1cxcxcxcxcxcxcxxzzzzzzzzzzc ");
             sc.run_from(Section::map_loop);
         },
         join_steps({{560, 567, 568, 569, 581, 593, 605, 617, 629}, step_range(642, 647), step_range(649, 653), step_range(654, 671),
               {685, 710, 712, 749}, step_range(750, 753), {757, 758, 759}, step_range(761, 772),
               step_range(774, 779), {782, 783, 784}, step_range(785, 791)})},
        {"spell_book_names_every_word_index",
         [](Scenario& sc) {
             // 24 records: for each k from 0 to 11, one dark record with type k % 7 and one light
             // record with type k % 16. Every word index from 0 to 11 is therefore named in all
             // three word slots.
             std::vector<SpellRecord> records;
             for (int k = 0; k < 12; ++k) {
                 const auto i = static_cast<float>(k);
                 records.push_back({i, i, i, 1, static_cast<float>(k % 7), 300, 0, 3});
                 records.push_back({i, i, i, 2, static_cast<float>(k % 16), 300, 0, 3});
             }
             write_save_file(sc.folder / "words.sav", new_game_file_values, records);
             sc.platform.open_file("words.sav", 1);
             new_game_values(sc.state);
             std::string keys;
             for (std::size_t r = 0; r < records.size(); ++r) keys += "cx";  // each choice is named at the redraw
             sc.press(keys + " ");
             sc.run_from(Section::spell_screen);
         },
         join_steps({step_range(569, 640), step_range(673, 708), step_range(712, 747)})},
        {"dark_scroll_power_drawn_again", [](Scenario& sc) { power_drawn_again(sc, false); }, {93, 99, 100, 103}},
        {"light_scroll_power_drawn_again", [](Scenario& sc) { power_drawn_again(sc, true); },
         {158, 164, 166, 169}},
        {"spell_book_without_a_save_file",
         [](Scenario& sc) {
             // No file is opened, so every record read on the screen fails.
             new_game_values(sc.state);
             sc.press(" ");
             sc.run_from(Section::spell_screen);
         },
         {655, 657, 659, 661, 663, 665, 667, 669, 766}},
    };
}

// Runs EveryReportedStepHasWork once per Play.
class StepContract : public testing::TestWithParam<Play> {};

TEST_P(StepContract, EveryReportedStepHasWork) {
    const Play& play = GetParam();
    Scenario sc;
    sc.trace_steps();
    play.play(sc);
    ASSERT_FALSE(sc.steps.empty());

    // The set removes repeats, so each step is judged once however often it reports.
    std::set<int> reported(sc.steps.begin(), sc.steps.end());
    std::set<int> wrong;
    for (int step : reported)
        if (step < 0 || step > last_step || without_work(step)) wrong.insert(step);
    EXPECT_TRUE(wrong.empty()) << "event checks under steps without work or out of range: "
                               << testing::PrintToString(wrong);

    std::set<int> missed;
    for (int step : play.reaches)
        if (!reported.count(step)) missed.insert(step);
    EXPECT_TRUE(missed.empty()) << "the scenario did not reach " << testing::PrintToString(missed);
}

// The generated names come from Play::name. GoogleTest requires them to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, StepContract, testing::ValuesIn(plays()),
                         [](const testing::TestParamInfo<Play>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Together the scenarios reach every step with work, apart from the two
// whose action ends the program (803, 811) and the word rules of a scroll's
// spell, whose tests hold only for the index drawn.
TEST(StepContract, TogetherTheScenariosReachEveryOtherStepWithWork) {
    std::set<int> reported;
    // Every play is run again in a fresh Scenario, and the union of their reports is checked.
    for (const Play& play : plays()) {
        Scenario sc;
        sc.trace_steps();
        play.play(sc);
        reported.insert(sc.steps.begin(), sc.steps.end());
    }
    // Six blocks of twelve steps, starting at 108, 122, 136, 177, 191 and 205. Each block holds
    // the word rules of one drawn spell.
    const auto drawn_word_rule = [](int step) {
        for (int first : {108, 122, 136, 177, 191, 205})
            if (step >= first && step < first + 12) return true;
        return false;
    };
    std::set<int> missed;
    // The scan starts at 1, so step 0 from the tune's wait is not required.
    for (int step = 1; step <= last_step; ++step)
        if (!without_work(step) && step != 803 && step != 811 && !drawn_word_rule(step) && !reported.count(step))
            missed.insert(step);
    EXPECT_TRUE(missed.empty()) << "no event check from " << testing::PrintToString(missed);
}

// ---- Main paths, step by step ----

struct Trace {
    const char* name;
    std::function<void(Scenario&)> play;
    int from, to;               // the stretch compared: from the first `from` to the first `to` after it
    std::vector<int> expected;  // its steps, one per event check
};
void PrintTo(const Trace& t, std::ostream* os) { *os << t.name; }

// Each entry is compared as an exact sequence. A step with several event checks appears once per
// check.
std::vector<Trace> traces() {
    return {
        {"opening_to_the_menus_first_poll", [](Scenario& sc) { sc.run(); }, 1, 13, step_range(1, 13)},
        {"new_game_to_the_world_tick",
         [](Scenario& sc) {
             sc.press("2");
             sc.press("n.sav\r");
             sc.run();
         },
         1, 33, join_steps({step_range(1, 13), {15, 25, 26, 26, 26, 27, 28, 29, 30, 33}})},
        {"load_to_the_world_tick",
         [](Scenario& sc) {
             write_save_file(sc.folder / "l.sav", new_game_file_values);
             sc.press("1");
             sc.press("l.sav\r");
             sc.run();
         },
         1, 33, join_steps({step_range(1, 13), {14, 17, 18, 18, 18, 19, 20, 21, 22, 23, 33}})},
        {"world_tick_with_no_objects_and_no_encounter",
         [](Scenario& sc) {
             const std::int64_t ms = find_clock([](Draws& d) {
                 const FirstTick t = first_tick(d);
                 return t.scroll > 2 && t.potion != 3 && t.weapon != 4 && !t.encounter;
             });
             new_game_values(sc.state);
             sc.state.player_x = sc.state.player_y = -50;  // left of and above every box at (0, 0)
             sc.host.time_of_day_ms = ms;
             sc.run_from(Section::world_tick);
         },
         33, 553,
         join_steps({{33}, step_range(35, 39), step_range(41, 48),
               {50, 51, 52, 54, 55, 56, 73, 74, 75, 257, 289, 290, 292, 294, 295, 297, 552, 553}})},
        {"map_loop_pass_that_moves_up",
         [](Scenario& sc) {
             sc.press("8");
             sc.run_from(Section::map_loop);
         },
         552, 562, {552, 553, 555, 556, 556, 561, 562}},
        {"round_in_which_a_devil_strikes",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.run_from(Section::battle_round);
         },
         319, 409, join_steps({{319, 348, 366}, step_range(367, 390), {393, 393, 409}})},
        {"status_display_of_a_devil_battle",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.run_from(Section::battle_round);
         },
         409, 424, join_steps({{409, 410, 411, 412, 412, 414, 415}, step_range(416, 424)})},
        {"first_pass_of_dark_magic_against_a_devil",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.press("m");
             sc.run_from(Section::battle_keys);
         },
         467, 513, join_steps({{467, 468, 469, 488}, step_range(489, 513)})},
        {"life_loss_into_game_over",
         [](Scenario& sc) {
             battle(sc, true, false);
             sc.state.hp = 5;
             sc.state.lives = 0;
             sc.run_from(Section::battle_round);
         },
         395, 797, {395, 401, 403, 404, 405, 405, 405, 405, 405, 406, 797}},
        {"space_on_the_spell_book_back_to_the_battle",
         [](Scenario& sc) {
             new_game_values(sc.state);
             open_save(sc);
             sc.state.from_battle = 1;
             sc.press(" ");
             sc.run_from(Section::spell_screen);
         },
         764, 319, {764, 765, 766, 766, 319}},  // two tests in a row, each with its check
        {"space_on_the_spell_book_back_to_the_world",
         [](Scenario& sc) {
             new_game_values(sc.state);
             open_save(sc);
             sc.press(" ");
             sc.run_from(Section::spell_screen);
         },
         764, 33, {764, 765, 766, 33}},
        {"spell_books_first_visit",
         [](Scenario& sc) {
             new_game_values(sc.state);
             open_save(sc);
             sc.run_from(Section::spell_screen);
         },
         567, 765,
         join_steps({{567, 568, 569, 569, 581, 581, 593, 593, 605, 605, 617, 617, 629, 629, 644, 644, 647, 647, 649, 650,
                651, 652, 652, 654},
               step_range(655, 670), {761, 762, 763, 764, 765}})},
    };
}

class StepTrace : public testing::TestWithParam<Trace> {};

TEST_P(StepTrace, MainPathReportsItsStepsInOrder) {
    const Trace& trace = GetParam();
    Scenario sc;
    sc.trace_steps();
    trace.play(sc);
    // between cuts the stretch out of the trace. The comparison is exact, so any extra, missing or
    // reordered check fails.
    EXPECT_EQ(between(sc.steps, trace.from, trace.to), trace.expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, StepTrace, testing::ValuesIn(traces()),
                         [](const testing::TestParamInfo<Trace>& case_info) {
                             return std::string(case_info.param.name);
                         });

// The tune's wait reports step 0, and only inside the victory's step 807.
TEST(StepContract, StepZeroComesOnlyFromTheTunesWait) {
    // The same victory setup as the "victory" play, run here with tracing on.
    Scenario sc;
    new_game_values(sc.state);
    open_save(sc);
    sc.state.devils_banished = 225;
    sc.state.poltergeists_banished = 57;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    const auto print = std::find(sc.steps.begin(), sc.steps.end(), 806);
    const auto played = std::find(sc.steps.begin(), sc.steps.end(), 807);
    // played != end makes sure step 807 was reported. print < played also needs 806 to come before
    // it.
    ASSERT_TRUE(print < played && played != sc.steps.end());
    EXPECT_GT(std::count(print, played, 0), 0);
    // Every report strictly between 806 and 807 is step 0.
    EXPECT_EQ(std::count(print + 1, played, 0), played - print - 1);  // nothing else between them
    // The total count of 0 equals the count in that stretch, so step 0 reports nowhere else in the
    // run.
    EXPECT_EQ(std::count(sc.steps.begin(), sc.steps.end(), 0), played - print - 1);
}

}  // namespace
}  // namespace morvane
