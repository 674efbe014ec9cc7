// The spell book across sections: a scroll picked up on the map, shown and
// chosen in the book and read by a battle; where the next pickup writes; and
// where the book's space key leads, from the map, from a battle, and with
// the battle's flag still set at the first map poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/spell_names.h"
#include "tests/support/draw_search.h"
#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::Campaign;
using test::Enemy;
using test::new_game_file_values;
using test::printed_number;
using test::record_at;
using test::Scenario;
using test::SpellRecord;
using test::write_save_file;
using test::TickResult;

// A record's three words and its type name, as the book names them.
std::string words_of(const SpellRecord& r) {
    const auto at = [](float i) { return static_cast<std::size_t>(i); };
    if (r.kind == 1)
        return std::string(dark_words[at(r.word1)][0]) + " " + dark_words[at(r.word2)][0] + " " +
               dark_words[at(r.word3)][1];
    return std::string(light_words[at(r.word1)]) + " " + light_words[at(r.word2)] + " " + light_words[at(r.word3)];
}
std::string type_name_of(const SpellRecord& r) {
    if (r.kind == 1) return r.type == 1 ? "psy" : r.type == 2 ? "psn" : "non";
    return r.type == 1 ? "rev" : "hel";
}

// The spell of the scroll as the tick rolled it, as a record.
SpellRecord scroll_spell(const GameState& s, float kind) {
    return {s.word1_index, s.word2_index, s.word3_index, kind, s.scroll_type, s.scroll_ap, s.scroll_extra, 3};
}

// Map keys that take the player's anchor from (x, y) onto (to_x, to_y).
std::string walk(float x, float y, float to_x, float to_y) {
    std::string keys;
    for (; x < to_x; x += 1) keys += '6';
    for (; x > to_x; x -= 1) keys += '4';
    for (; y < to_y; y += 1) keys += '2';
    for (; y > to_y; y -= 1) keys += '8';
    return keys;
}

// A tick that places a scroll of the kind (1 or 2; 0 for either) away from
// the start anchors of the potion and the weapon, and places nothing else.
std::function<bool(const TickResult&)> places_scroll(float kind) {
    return [kind](const TickResult& r) {
        const GameState& s = r.state;
        return r.next == Section::map_loop && s.scroll_placed == 1 && (kind == 0 || s.scroll_roll == kind) &&
               s.potion_placed == 0 && s.weapon_placed == 0 && (s.scroll_x > 10 || s.scroll_y > 10);
    };
}

// A tick that picks the scroll up with the spell rolled of the type (any when negative).
std::function<bool(const TickResult&)> picks_scroll_up(float type = -1) {
    return [type](const TickResult& r) {
        return r.next == Section::map_loop && r.state.scroll_placed == 0 && (type < 0 || r.state.scroll_type == type);
    };
}

// Sets the host's time to a found clock value; a failure when there is none.
void set_clock(Scenario& sc, const std::optional<std::int64_t>& at) {
    if (at) {
        sc.host.now_ms = *at;
    } else {
        ADD_FAILURE() << "no clock value gives the wanted tick";
    }
}

// At the first poll of a map visit: walks onto the scroll and lets the
// 6000th poll's tick pick it up; `then` runs at the first poll after it.
void walk_onto_scroll_and_pick_it_up(Scenario& sc, std::function<void()> then, float type = -1) {
    const std::string keys = walk(sc.state.player_x, sc.state.player_y, sc.state.scroll_x, sc.state.scroll_y);
    sc.press(keys);
    sc.then([&sc, counted = sc.state.poll_count + static_cast<float>(keys.size()), then, type] {
        set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, picks_scroll_up(type)));
        sc.idle(static_cast<int>(6000 - counted));
        sc.then(then);
    });
}

// ---- A scroll picked up, shown, chosen and read by a battle ----

struct ScrollCase {
    const char* name;
    float kind;
    float type;  // of the spell picked up; any when negative
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

class ScrollToBattle : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollToBattle, TheRecordWrittenIsShownChosenAndReadByTheBattle) {
    const float kind = GetParam().kind, type = GetParam().type;
    const bool dark = kind == 1;
    Scenario sc;
    sc.host.time_of_day_ms = 10 * 3600 * 1000;
    Campaign campaign(sc);
    // A devil that a dark spell (at most 2499, and poison's 256) does not banish.
    campaign.also = [](const TickResult& r) { return r.state.devil_hp > 3000; };

    SpellRecord written{}, in_file{};
    float book_pos_after_pickup = 0;
    std::vector<std::string> book, chosen, battle, after_cast;
    GameState at_battle;

    campaign.on_battle = [&] {
        at_battle = sc.state;
        battle = {sc.row_text(1), sc.row_text(16), sc.row_text(17)};
        sc.press(dark ? "m" : "z");
        sc.then([&] { after_cast = {sc.row_text(1), sc.row_text(16), sc.row_text(17)}; });
    };
    const auto on_the_book = [&] {
        book = {sc.row_text(4), sc.row_text(6)};
        sc.press("c");
        sc.then([&] {
            chosen = {sc.row_text(2), sc.row_text(3)};
            campaign.press_into_battle(sc.state, " ", Enemy::devil);
        });
    };
    const auto after_pickup = [&] {
        written = scroll_spell(sc.state, kind);
        in_file = record_at(sc.save_bytes("book.sav"), 20);
        book_pos_after_pickup = sc.state.book_pos;
        sc.press("1");
        sc.then(on_the_book);
    };

    sc.press("2");
    sc.press("book.sav");
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, places_scroll(kind))); });
    sc.press("\r");
    sc.then([&] { walk_onto_scroll_and_pick_it_up(sc, after_pickup, type); });
    sc.run();

    // The pickup wrote the spell rolled in its tick as record 0.
    EXPECT_EQ(in_file, written);
    EXPECT_EQ(book_pos_after_pickup, 52.0f);
    const std::string words = words_of(written), type_name = type_name_of(written);

    // The book opens on it.
    EXPECT_EQ(book, (std::vector<std::string>{"spell selection name: " + words + "  type: " + type_name, " 52"}));

    // "c" puts it in the header at once; the other family stays as a new game has it.
    const std::string dark_row = dark ? "dark magic spell: type:" + type_name + "name:" + words
                                      : "dark magic spell: type:nonname:dmaka dmaka dmaka";
    const std::string light_row = dark ? "light magic spell: type:helname:dmasus dmasus dmasus"
                                       : "light magic spell: type:" + type_name + "name:" + words;
    EXPECT_EQ(chosen, (std::vector<std::string>{dark_row, light_row}));

    // The battle's status reads the chosen spell's power and type names.
    const GameState& s = at_battle;
    const float dark_ap = dark ? written.power : 0;
    const std::string dark_name = dark ? type_name : "non", light_name = dark ? "hel" : type_name;
    const std::string devil_line = "Devil ( 0 / 225) HP:" + printed_number(s.devil_hp);
    EXPECT_EQ(battle, (std::vector<std::string>{devil_line.substr(0, devil_line.size() - 1),
                                                "HP:" + printed_number(s.hp) + "dark spell AP:" +
                                                    printed_number(dark_ap) + " dark magic type:" + dark_name,
                                                "MP: 25  light magic type:" + light_name}));
    ASSERT_EQ(after_cast.size(), 3u);
    if (dark) {
        // The power hurts the devil; "psy" stuns it before its strike, "psn" poisons it.
        const float devil_hp = s.devil_hp - written.power - (dark_name == "psn" ? 256.0f : 0.0f);
        const float hp = dark_name == "psy" ? s.hp : s.hp - s.devil_damage;
        EXPECT_EQ(after_cast[0], "Devil ( 0 / 225) HP:" + Platform::number_to_text(devil_hp));
        EXPECT_EQ(after_cast[1].substr(0, after_cast[1].find("dark")), "HP:" + printed_number(hp));
        EXPECT_EQ(after_cast[2], "MP: 23  light magic type:hel");
        EXPECT_EQ(sc.cell_foreground(1, 1), dark_name == "psy" ? 9 : dark_name == "psn" ? 2 : 7);
    } else {
        // The power heals; the devil strikes after it; mp 24 is written.
        const float hp = (s.hp + written.power) - s.devil_damage;
        EXPECT_EQ(after_cast[1].substr(0, after_cast[1].find("dark")), "HP:" + printed_number(hp));
        EXPECT_EQ(after_cast[2], "MP: 24  light magic type:" + type_name);
        EXPECT_EQ(test::number_at(sc.save_bytes("book.sav"), 12), 24.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScrollToBattle,
                         testing::Values(ScrollCase{"DarkScrollOfPsy", 1, 1}, ScrollCase{"DarkScrollOfPsn", 1, 2},
                                         ScrollCase{"LightScroll", 2, -1}),
                         [](const testing::TestParamInfo<ScrollCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- The next pickup after browsing ----

// Six records of an earlier game, each with other words.
const std::vector<SpellRecord> old_book = {
    {0, 1, 2, 1, 0, 300, 0, 3}, {3, 4, 5, 2, 1, 400, 10, 3}, {6, 7, 8, 1, 2, 500, 0, 3},
    {9, 10, 11, 2, 3, 600, 20, 3}, {11, 11, 11, 1, 4, 700, 0, 3}, {5, 5, 5, 2, 5, 800, 30, 3},
};

struct BrowseCase {
    const char* name;
    std::string book_keys;    // on the map before the walk; empty for no visit
    const char* last_shown;   // row 4 as the book was left
    int record_written;       // by the next pickup
    float extra_left;         // field 7 of the record read last, which a dark scroll keeps
};
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class NextPickup : public testing::TestWithParam<BrowseCase> {};

TEST_P(NextPickup, WritesAfterTheRecordLastShown) {
    const BrowseCase& c = GetParam();
    Scenario sc;
    sc.host.time_of_day_ms = 14 * 3600 * 1000;
    write_save_file(sc.folder / "book.sav", new_game_file_values, old_book);
    const std::vector<std::uint8_t> before = sc.save_bytes("book.sav");

    std::string last_shown, shown_after_pickup, position_after_pickup;
    SpellRecord written{};
    float book_pos_after_pickup = 0;
    float kind_written = -1;  // the scroll's roll as its record's field 4 is written
    sc.platform.observe_event_checks([&](int step) {
        if (step == 242) kind_written = sc.state.scroll_roll;
    });
    const auto after_pickup = [&] {
        written = scroll_spell(sc.state, kind_written);
        book_pos_after_pickup = sc.state.book_pos;
        sc.press("1");
        sc.then([&] {
            shown_after_pickup = sc.row_text(4);
            position_after_pickup = sc.row_text(6);
        });
    };

    sc.press("1");
    sc.press("book.sav");
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, places_scroll(1))); });
    sc.press("\r");
    if (c.book_keys.empty()) {
        sc.then([&] { walk_onto_scroll_and_pick_it_up(sc, after_pickup); });
    } else {
        sc.press(c.book_keys);
        sc.then([&] {
            last_shown = sc.row_text(4);
            set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map));
            sc.press(" ");
            sc.then([&] { walk_onto_scroll_and_pick_it_up(sc, after_pickup); });
        });
    }
    sc.run();

    EXPECT_EQ(last_shown, c.last_shown);
    const std::vector<std::uint8_t> after = sc.save_bytes("book.sav");
    const std::size_t at = 20 + 32 * static_cast<std::size_t>(c.record_written);
    EXPECT_EQ(book_pos_after_pickup, static_cast<float>(at + 32));
    EXPECT_EQ(record_at(after, at), written);
    EXPECT_EQ(written.kind, 1.0f);
    EXPECT_EQ(written.extra, c.extra_left);
    // Everything else as it was: the four values and the other records.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < at - 1 || i >= at - 1 + 32) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // The book then opens on the record just written.
    EXPECT_EQ(shown_after_pickup, "spell selection name: " + words_of(written) + "  type: " + type_name_of(written));
    EXPECT_EQ(position_after_pickup, Platform::number_to_text(static_cast<float>(at + 32)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPickup,
    testing::Values(
        BrowseCase{"WithoutAVisitOverRecordZero", "", "", 0, 0},
        BrowseCase{"AfterRecordThreeRecordFour", "1xxx", "spell selection name: linius pasius boasus  type: hel", 4, 20},
        BrowseCase{"AfterBackToRecordOneRecordTwo", "1xxz", "spell selection name: nousus samius targus  type: rev", 2, 10},
        BrowseCase{"AfterPreviousAtRecordZeroRecordOne", "1z", "spell selection name: dmaka nuvgo equda  type: non", 1, 0}),
    [](const testing::TestParamInfo<BrowseCase>& param_info) { return std::string(param_info.param.name); });

// ---- A position with no spell shows the map scroll's names ----

class EmptyRecord : public testing::TestWithParam<ScrollCase> {};

TEST_P(EmptyRecord, ShowsTheNamesOfTheScrollRolledOnTheMapAndSelectsNothing) {
    const float kind = GetParam().kind;
    Scenario sc;
    sc.host.time_of_day_ms = 15 * 3600 * 1000;
    GameState on_map;
    std::vector<std::string> shown, after_c;
    sc.press("2");
    sc.press("empty.sav");  // a new file: no record at all
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, places_scroll(kind))); });
    sc.press("\r");
    sc.then([&] { on_map = sc.state; });
    sc.press("1");
    sc.then([&] { shown = {sc.row_text(2), sc.row_text(3), sc.row_text(4), sc.row_text(6)}; });
    sc.press("c");
    sc.then([&] { after_c = {sc.row_text(2), sc.row_text(3), sc.row_text(4), sc.row_text(6)}; });
    sc.run();

    SpellRecord spell = scroll_spell(on_map, kind);
    // A dark scroll names no type on the map (a row reads back without its last blank).
    const std::string type_part = kind == 2 ? (spell.type == 1 ? "  type: rev" : "  type: hea") : "  type:";
    EXPECT_EQ(shown, (std::vector<std::string>{"dark magic spell: type:nonname:dmaka dmaka dmaka",
                                               "light magic spell: type:helname:dmasus dmasus dmasus",
                                               "spell selection name: " + words_of(spell) + type_part, " 52"}));
    EXPECT_EQ(after_c, shown);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmptyRecord,
                         testing::Values(ScrollCase{"DarkScrollOnTheMap", 1, -1},
                                         ScrollCase{"LightScrollOnTheMap", 2, -1}),
                         [](const testing::TestParamInfo<ScrollCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- Where the book's space key leads ----

// The step that came after the last `step` of the trace.
int step_after_last(const std::vector<int>& steps, int step) {
    const auto it = std::find(steps.rbegin(), steps.rend(), step);
    if (it == steps.rend() || it == steps.rbegin()) return -1;
    return *(it - 1);
}

const SpellRecord psy_of_one{1, 1, 1, 1, 1, 1, 0, 3};  // a dark spell that stuns and hurts by 1

struct RoundCase {
    const char* name;
    bool stunned;  // "m" with the "psy" spell before "v"
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class SpaceAfterV : public testing::TestWithParam<RoundCase> {};

TEST_P(SpaceAfterV, RunsTheNextRoundInWhichTheEnemyStrikesUnlessStunned) {
    const bool stunned = GetParam().stunned;
    Scenario sc;
    sc.host.time_of_day_ms = 11 * 3600 * 1000;
    write_save_file(sc.folder / "book.sav", new_game_file_values, {psy_of_one});
    sc.trace_steps();
    Campaign campaign(sc);
    campaign.also = [](const TickResult& r) { return r.state.devil_damage >= 100 && r.state.devil_hp > 10; };

    GameState before_v, after_round;
    float from_battle_on_book = 0;
    int step_after_space = 0, last_step = 0;
    campaign.on_battle = [&] {
        if (stunned) sc.press("m");
        sc.then([&] {
            before_v = sc.state;
            sc.press("v");
            sc.then([&] { from_battle_on_book = sc.state.from_battle; });
            sc.press(" ");
            sc.then([&] {
                after_round = sc.state;
                step_after_space = step_after_last(sc.steps, 766);
                last_step = sc.steps.back();
            });
        });
    };
    sc.press("1");
    sc.press("book.sav");
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map)); });
    sc.press("\r");
    sc.press("1c");  // the psy spell chosen on the map
    sc.then([&] { campaign.press_into_battle(sc.state, " ", Enemy::devil); });
    sc.run();

    EXPECT_EQ(from_battle_on_book, 1.0f);
    EXPECT_EQ(step_after_space, 319);  // the round, not the world tick
    EXPECT_EQ(after_round.devil_roll, 1.0f);
    EXPECT_EQ(after_round.devil_hp, before_v.devil_hp);
    if (stunned) {
        EXPECT_EQ(before_v.stun_turns, 4.0f);
        EXPECT_EQ(after_round.stun_turns, 3.0f);
        EXPECT_EQ(after_round.hp, before_v.hp);
        EXPECT_EQ(sc.cell_foreground(1, 1), 9);
    } else {
        EXPECT_EQ(after_round.hp, before_v.hp - before_v.devil_damage);
        EXPECT_EQ(sc.cell_foreground(1, 1), 7);
    }
    EXPECT_EQ(sc.row_text(16).substr(0, sc.row_text(16).find("dark")), "HP:" + printed_number(after_round.hp));
    EXPECT_EQ(last_step, 424);  // back at the battle's key loop
}

INSTANTIATE_TEST_SUITE_P(Cases, SpaceAfterV,
                         testing::Values(RoundCase{"EnemyStrikes", false}, RoundCase{"EnemyStunned", true}),
                         [](const testing::TestParamInfo<RoundCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST(SpellBookFlow, SpaceAfterOneFromTheMapRunsAFullTickThatCanStartABattle) {
    Scenario sc;
    sc.host.time_of_day_ms = 12 * 3600 * 1000;
    sc.trace_steps();
    Campaign campaign(sc);
    std::vector<int> from_space;
    std::string enemy_line;
    campaign.on_battle = [&] {
        const auto space = std::find(sc.steps.rbegin(), sc.steps.rend(), 766).base();
        from_space.assign(space, sc.steps.end());
        enemy_line = sc.row_text(1);
    };
    sc.press("2");
    sc.press("hero.sav");
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map)); });
    sc.press("\r");
    sc.press("1");
    sc.then([&] { campaign.press_into_battle(sc.state, " ", Enemy::devil); });
    sc.run();

    ASSERT_GE(from_space.size(), 6u);
    // The whole tick: the clear, the status rows, the figure, the rolls; no map poll.
    EXPECT_EQ(std::vector<int>(from_space.begin(), from_space.begin() + 6), (std::vector<int>{33, 35, 36, 37, 38, 39}));
    EXPECT_EQ(std::count(from_space.begin(), from_space.end(), 41), 1);
    EXPECT_EQ(std::count(from_space.begin(), from_space.end(), 552), 0);
    const auto setup = std::find(from_space.begin(), from_space.end(), 299);
    ASSERT_NE(setup, from_space.end());
    EXPECT_EQ(*(setup - 1), 291);
    EXPECT_EQ(enemy_line.rfind("Devil ( 0 / 225) HP:", 0), 0u) << enemy_line;
}

// ---- The battle's flag at the first map poll ----

TEST(SpellBookFlow, OneAtTheFirstMapPollAfterVLeadsBackToABattleWithNoEnemy) {
    Scenario sc;
    sc.host.time_of_day_ms = 16 * 3600 * 1000;
    sc.trace_steps();
    Campaign campaign(sc);
    campaign.also = [](const TickResult& r) { return r.state.devil_damage < 2000; };

    float hp_at_run = 0, from_battle_on_book = 0;
    std::size_t no_enemy_from = 0;
    bool blank_above_status = true;
    std::vector<std::string> status;
    struct Turn {
        float hp, mp;
        int last_step;
    };
    std::vector<Turn> turns;
    std::string tick_row_3;
    const auto turn = [&] { turns.push_back({sc.state.hp, sc.state.mp, sc.steps.back()}); };

    campaign.on_battle = [&] {
        sc.press("v ");  // the book from the battle and back: a round with a strike
        sc.then([&] {
            hp_at_run = sc.state.hp;
            GameState after = sc.state;
            after.devil_roll = 0;
            set_clock(sc, find_tick_clock(sc.platform, after, sc.host.now_ms, test::reaches_map));
            sc.press("b");
            sc.press("1");  // read by the first poll of the map loop
            sc.then([&] { from_battle_on_book = sc.state.from_battle; });
            sc.press(" ");
            sc.then([&] {
                no_enemy_from = sc.steps.size();
                const ScreenPage& page = sc.platform.screen_page;
                for (int y = 0; y < 15 * page.cell_height; ++y)
                    for (int x = 0; x < page.width; ++x) blank_above_status = blank_above_status && page.pixel(x, y) == 0;
                for (int row = 15; row <= 24; ++row) status.push_back(sc.row_text(row));
                turn();
            });
            // Every action but "b" passes a round and comes back to the key loop.
            for (const char* keys : {" ", "x", "m", "z", "v "}) {
                sc.press(keys);
                sc.then(turn);
            }
            sc.then([&] {
                set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map));
                sc.press("b");
                sc.then([&] { tick_row_3 = sc.row_text(3); });
            });
        });
    };
    sc.press("2");
    sc.press("hero.sav");
    sc.then([&] { campaign.press_into_battle(sc.state, "\r", Enemy::devil); });
    sc.run();

    EXPECT_EQ(from_battle_on_book, 1.0f);
    EXPECT_TRUE(blank_above_status);  // no enemy line and no figure
    EXPECT_EQ(status, (std::vector<std::string>{"",
                                                "HP:" + printed_number(hp_at_run) + "dark spell AP: 0  dark magic type:non",
                                                "MP: 25  light magic type:hel", "z - use light magic",
                                                "x - use magic potion  magic potions left: 0", "m - use dark magic",
                                                "space - attack with brute force", "b - run", "v - choose spells",
                                                ""}));
    // Nothing strikes: the hit points stay; only the casts cost.
    ASSERT_EQ(turns.size(), 6u);
    const float mps[] = {25, 25, 25, 23, 22, 22};
    for (std::size_t i = 0; i < turns.size(); ++i) {
        EXPECT_EQ(turns[i].hp, hp_at_run) << i;
        EXPECT_EQ(turns[i].mp, mps[i]) << i;
        EXPECT_EQ(turns[i].last_step, 424) << i;
    }
    const std::vector<int> no_enemy(sc.steps.begin() + static_cast<std::ptrdiff_t>(no_enemy_from), sc.steps.end());
    for (int step : {393, 394, 412, 413, 427, 431, 528, 536}) {
        EXPECT_EQ(std::count(no_enemy.begin(), no_enemy.end(), step), 0) << step;
    }
    // Only "b" leaves it, for the world tick.
    const auto run = std::find(no_enemy.begin(), no_enemy.end(), 440);
    ASSERT_NE(run, no_enemy.end());
    EXPECT_EQ(std::vector<int>(run, std::min(run + 7, no_enemy.end())), (std::vector<int>{440, 442, 442, 442, 442, 442, 33}));
    const std::string hp_text = printed_number(hp_at_run);
    EXPECT_EQ(tick_row_3, "mp left: 22   hp left:" + hp_text.substr(0, hp_text.size() - 1));
}

// ---- What the book leaves to the map and the battle ----

TEST(SpellBookFlow, TheMapLoopKeepsItsCountAcrossAVisitToTheBook) {
    Scenario sc;
    sc.host.time_of_day_ms = 9 * 3600 * 1000;
    sc.trace_steps();
    float kept = -1, just_before = -1, after_tick = -1;
    std::size_t mark = 0;
    long ticks_before = -1, ticks_after = -1;
    const auto ticks_since_mark = [&] { return std::count(sc.steps.begin() + static_cast<std::ptrdiff_t>(mark), sc.steps.end(), 33); };

    sc.press("2");
    sc.press("hero.sav");
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map)); });
    sc.press("\r");
    sc.press(std::string(60, '6') + std::string(40, '2'));  // 100 counted polls
    sc.press("1");
    sc.then([&] { set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map)); });
    sc.press(" ");  // a full tick, then the map loop again
    sc.then([&] {
        kept = sc.state.poll_count;
        mark = sc.steps.size();
        set_clock(sc, find_tick_clock(sc.platform, sc.state, sc.host.now_ms, test::reaches_map));
    });
    sc.idle(5899);
    sc.then([&] {
        just_before = sc.state.poll_count;
        ticks_before = ticks_since_mark();
    });
    sc.idle(1);
    sc.then([&] {
        after_tick = sc.state.poll_count;
        ticks_after = ticks_since_mark();
    });
    sc.run();

    EXPECT_EQ(kept, 100.0f);
    EXPECT_EQ(just_before, 5999.0f);
    EXPECT_EQ(ticks_before, 0);
    EXPECT_EQ(ticks_after, 1);  // the 5900th poll after the book's tick is the 6000th counted
    EXPECT_EQ(after_tick, 0.0f);
}

TEST(SpellBookFlow, AChoiceMadeFromABattleHoldsFromItsNextRound) {
    Scenario sc;
    sc.host.time_of_day_ms = 13 * 3600 * 1000;
    write_save_file(sc.folder / "book.sav", new_game_file_values, {psy_of_one});
    Campaign campaign(sc);
    campaign.also = [](const TickResult& r) { return r.state.devil_damage >= 100 && r.state.devil_hp > 10; };
    std::vector<std::string> first_round, after_choice, header;
    GameState chosen_round, stunned_round;
    campaign.on_battle = [&] {
        first_round = {sc.row_text(16), sc.row_text(17)};
        sc.press("vc");
        sc.then([&] { header = {sc.row_text(2), sc.row_text(3)}; });
        sc.press(" ");
        sc.then([&] {
            after_choice = {sc.row_text(16), sc.row_text(17)};
            chosen_round = sc.state;
        });
        sc.press("m");
        sc.then([&] { stunned_round = sc.state; });
    };
    sc.press("1");
    sc.press("book.sav");
    sc.then([&] { campaign.press_into_battle(sc.state, "\r", Enemy::devil); });
    sc.run();

    // Before the book's first drawing the type names are empty.
    ASSERT_EQ(first_round.size(), 2u);
    EXPECT_EQ(first_round[0].substr(first_round[0].find("dark")), "dark spell AP: 0  dark magic type:");
    EXPECT_EQ(first_round[1], "MP: 25  light magic type:");
    EXPECT_EQ(header, (std::vector<std::string>{"dark magic spell: type:psyname:nuvgo nuvgo nuvgo",
                                                "light magic spell: type:helname:dmasus dmasus dmasus"}));
    ASSERT_EQ(after_choice.size(), 2u);
    EXPECT_EQ(after_choice[0].substr(after_choice[0].find("dark")), "dark spell AP: 1  dark magic type:psy");
    EXPECT_EQ(after_choice[1], "MP: 25  light magic type:hel");
    EXPECT_EQ(chosen_round.dark_ap, 1.0f);
    // The cast stuns: no strike in the round after it, and the power hurts.
    EXPECT_EQ(stunned_round.stun_turns, 4.0f);
    EXPECT_EQ(stunned_round.hp, chosen_round.hp);
    EXPECT_EQ(stunned_round.devil_hp, chosen_round.devil_hp - 1);
    EXPECT_EQ(sc.cell_foreground(1, 1), 9);
}

}  // namespace
}  // namespace morvane
