#pragma once
// Clock values chosen by a test: what the next world tick does at a given
// elapsed time, found by running that tick on copies of the game state and
// of the platform's random state in a throwaway game.
//
// Within one tick the clock does not move, so every draw reseeds the
// generator with the same 16 bits; only the low byte of the random state,
// which a reseed keeps and which no clock value changes, tells the draws
// apart. A tick's outcome is therefore one of at most 65536, one per seed,
// and for some random states no seed at all meets an enemy in the next tick:
// a tick that meets none changes the low byte for the one after it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/game.h"
#include "tests/support/scenario.h"

namespace morvane::test {

// What one world tick did: the section it handed control to (battle_setup,
// map_loop or victory) and the state as it stood then; for a battle, after
// the enemy's stats were rolled.
struct TickResult {
    Section next = Section::map_loop;
    GameState state;
};

// The first elapsed time from `from_ms` on, in steps of the clock, at which
// the next tick gives what `wanted` asks; none when a whole day has none.
// Runs a tick for every new seed: for outcomes that are not rare.
std::optional<std::int64_t> find_tick_clock(const Platform& platform, const GameState& state, std::int64_t from_ms,
                                            const std::function<bool(const TickResult&)>& wanted);

enum class Enemy { devil, poltergeist };

// An elapsed time from `from_ms` on at which the next tick meets `enemy`
// (and its result also satisfies `also`, when given); none when the search
// finds none, which does not prove that no seed gives it. Only the seeds
// whose encounter draw gives 1 with a low byte that the encounter draw met
// in a trial tick are tried, then a few others.
std::optional<std::int64_t> find_encounter_clock(const Platform& platform, const GameState& state,
                                                 std::int64_t from_ms, Enemy enemy,
                                                 const std::function<bool(const TickResult&)>& also = {});

bool reaches_map(const TickResult& r);

// Drives a game from battle to battle. Before the key whose tick is to meet
// an enemy it sets the clock that makes the tick meet one; when no clock can,
// it sets one that leads to the map and takes the spell book's way back
// ("1", then space) for another tick. Call it only from the last event of
// the script: it appends the keys and then `on_battle`, which runs at the
// first poll of the battle's key loop.
class Campaign {
public:
    explicit Campaign(Scenario& sc) : sc_(sc) {}

    std::function<void()> on_battle;
    std::function<bool(const TickResult&)> also;  // what else the battle is to be
    int detours = 0;                              // ticks through the spell book

    // Presses `keys`; the tick that follows, from `tick_state`, is to meet `enemy`.
    void press_into_battle(const GameState& tick_state, const std::string& keys, Enemy enemy);

private:
    Scenario& sc_;
};

}  // namespace morvane::test
