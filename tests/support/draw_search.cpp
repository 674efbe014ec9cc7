#include "tests/support/draw_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/scripted_host.h"

namespace morvane::test {

namespace {

// Candidates 55 ms apart: about one step of the clock (1/18.2 s) each.
constexpr std::int64_t candidate_step_ms = 55;
constexpr std::int64_t candidates_per_day = 86'400'000 / candidate_step_ms;
// Trial ticks at other seeds, to meet low bytes of rarer paths through a tick.
constexpr int exploring_trials = 3;

struct Trial {
    TickResult result;
    int devil_low = -1;        // the random state's low byte at the devil's reseed (step 289)
    int poltergeist_low = -1;  // and at the poltergeist's (step 294)
};

// A throwaway game for trial ticks, kept for the trials of one search so
// that its page is made once. It has no save file open, which changes no draw.
class TrialGame {
public:
    TrialGame() { p_.set_screen_mode(9); }

    Trial run(const Platform& platform, const GameState& state, std::int64_t now_ms) {
        Trial trial;
        host_.now_ms = now_ms;
        p_.clock = platform.clock;
        p_.control.stop_flag.store(0);
        p_.control.pending_error.store(0);
        GameState s = state;
        bool done = false;
        p_.observe_event_checks([&](int step) {
            if (step == 289) trial.devil_low = static_cast<int>(p_.clock.random_state & 0xFF);
            if (step == 294) trial.poltergeist_low = static_cast<int>(p_.clock.random_state & 0xFF);
            Section next = Section::title_menu;
            if (step == 319) {
                next = Section::battle_setup;  // the battle's first round: the stats are rolled
            } else if (step == 552) {
                next = Section::map_loop;
            } else if (step == 804) {
                next = Section::victory;
            } else {
                return;
            }
            done = true;
            trial.result.next = next;
            trial.result.state = s;
            p_.control.stop_flag.store(1);
        });
        Game g{p_, s};
        try {
            run_sections(g, Section::world_tick);
        } catch (const GameThreadHalted&) {
        }
        if (!done) trial.result.next = Section::title_menu;  // neither: a stop from elsewhere
        return trial;
    }

private:
    ScriptedHost host_;
    Platform p_{host_};
};

// The seeds that clock values give, computed with the platform's own reseed.
class Seeds {
public:
    explicit Seeds(const Platform& platform) : p_(host_) { p_.clock = platform.clock; }

    int of(std::int64_t now_ms) {
        host_.now_ms = now_ms;
        const float clock = p_.seconds_since_midnight();
        p_.clock.random_state = 0;
        p_.seed_random(static_cast<double>(clock));
        return static_cast<int>(p_.clock.random_state >> 8);
    }

    // Whether a state reseeded with `seed` whose low byte is `low` draws 1
    // from n. States far from the unit values that give 1 are passed over
    // before the product and its floor.
    bool draws_one(int seed, int low, float n) {
        p_.clock.random_state = static_cast<std::uint32_t>(seed) << 8 | static_cast<std::uint32_t>(low);
        const float unit = p_.random_unit();
        const double share = static_cast<double>(p_.clock.random_state) / 16'777'216.0 * n;
        if (share < 0.99 || share > 2.01) return false;
        return Platform::floor_single(unit * n) == 1;
    }

private:
    ScriptedHost host_;
    Platform p_;
};

// The seeds with which a state whose low byte is `low` draws 1 from n. The
// generator does not depend on the clock's time base, so the lists are kept
// for the whole test program.
const std::vector<int>& seeds_drawing_one(Seeds& seeds, int low, float n) {
    static std::map<std::pair<float, int>, std::vector<int>> known;
    auto [it, fresh] = known.try_emplace({n, low});
    if (fresh)
        for (int seed = 0; seed < 65536; ++seed)
            if (seeds.draws_one(seed, low, n)) it->second.push_back(seed);
    return it->second;
}

}  // namespace

std::optional<std::int64_t> find_tick_clock(const Platform& platform, const GameState& state, std::int64_t from_ms,
                                            const std::function<bool(const TickResult&)>& wanted) {
    Seeds seeds(platform);
    TrialGame trials;
    std::bitset<65536> tried;
    for (std::int64_t i = 0; i < candidates_per_day; ++i) {
        const std::int64_t now = from_ms + i * candidate_step_ms;
        const int seed = seeds.of(now);
        if (tried[static_cast<std::size_t>(seed)]) continue;
        tried[static_cast<std::size_t>(seed)] = true;
        if (wanted(trials.run(platform, state, now).result)) return now;
    }
    return std::nullopt;
}

std::optional<std::int64_t> find_encounter_clock(const Platform& platform, const GameState& state,
                                                 std::int64_t from_ms, Enemy enemy,
                                                 const std::function<bool(const TickResult&)>& also) {
    const bool devil = enemy == Enemy::devil;
    const float n = devil ? 6500.0f : 9000.0f;
    const auto wanted = [&](const TickResult& r) {
        if (r.next != Section::battle_setup) return false;
        if ((devil ? r.state.devil_roll : r.state.poltergeist_roll) != 1) return false;
        return !also || also(r);
    };

    Seeds seeds(platform);
    TrialGame trials;
    std::vector<int> lows;
    std::bitset<65536> candidate, tried;
    const auto learn = [&](const Trial& trial) {
        const int low = devil ? trial.devil_low : trial.poltergeist_low;
        if (low < 0 || std::find(lows.begin(), lows.end(), low) != lows.end()) return;
        lows.push_back(low);
        for (int seed : seeds_drawing_one(seeds, low, n)) candidate[static_cast<std::size_t>(seed)] = true;
    };
    const auto try_at = [&](std::int64_t now, int seed) {
        tried[static_cast<std::size_t>(seed)] = true;
        const Trial trial = trials.run(platform, state, now);
        learn(trial);
        return wanted(trial.result);
    };

    // The first elapsed time within a quarter of a day whose seed passes `take`.
    const auto scan = [&](const std::function<bool(std::size_t)>& take) -> std::optional<std::int64_t> {
        for (std::int64_t i = 0; i < candidates_per_day / 4; ++i) {
            const std::int64_t now = from_ms + i * candidate_step_ms;
            if (take(static_cast<std::size_t>(seeds.of(now)))) return now;
        }
        return std::nullopt;
    };

    // Each trial can teach a low byte whose candidate seeds come next; when
    // they are spent, a few trials at other seeds look for rarer paths.
    if (try_at(from_ms, seeds.of(from_ms))) return from_ms;
    for (int exploring = 0;;) {
        std::optional<std::int64_t> now = scan([&](std::size_t seed) { return candidate[seed] && !tried[seed]; });
        if (!now) {
            if (exploring++ == exploring_trials) return std::nullopt;
            now = scan([&](std::size_t seed) { return !tried[seed]; });
            if (!now) return std::nullopt;
        }
        if (try_at(*now, seeds.of(*now))) return now;
    }
}

bool reaches_map(const TickResult& r) { return r.next == Section::map_loop; }

void Campaign::press_into_battle(const GameState& tick_state, const std::string& keys, Enemy enemy) {
    if (auto at = find_encounter_clock(sc_.platform, tick_state, sc_.host.now_ms, enemy, also)) {
        sc_.host.now_ms = *at;
        sc_.press(keys);
        sc_.then(on_battle);
        return;
    }
    const auto map = find_tick_clock(sc_.platform, tick_state, sc_.host.now_ms, reaches_map);
    if (!map) {
        ADD_FAILURE() << "no clock value leads to the map";
        return;
    }
    sc_.host.now_ms = *map;
    ++detours;
    sc_.press(keys);
    sc_.press("1");
    sc_.then([this, enemy] { press_into_battle(sc_.state, " ", enemy); });
}

}  // namespace morvane::test
