// The event check with event_flag clear must cost no more than the test of
// one flag: the same loop of steps with and without the checks.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/game.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

// A pass of the map loop's counting steps and a few assignments, as the map
// loop and a battle make them. `Check` is the event check, or in the
// baseline a compiler barrier only: each action stays its own store in both
// loops, as in the game, so the difference is the flag test alone.
template <typename Check>
void steps(GameState& s, Check check) {
    s.poll_count = s.poll_count + 1;
    check(562);
    if (s.poll_count == 6000) {
        s.poll_count = 0;
        check(563);
    }
    s.player_x = s.player_x + 1;
    check(558);
    s.player_y = s.player_y - 1;
    check(556);
    s.dark_anim_count = s.dark_anim_count + 1;
    check(469);
    s.hp = s.hp + s.brute_ap;
    check(454);
}

constexpr int passes_per_round = 1000;

template <bool with_check>
double run_round(Game& g) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes_per_round; ++i) {
        if constexpr (with_check)
            steps(g.s, [&g](int n) { g.check(n); });
        else
            steps(g.s, [](int) { benchmark::ClobberMemory(); });
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <bool with_check>
void BM_Steps(benchmark::State& state) {
    test::ScriptedHost host;
    Platform p{host};
    GameState s;
    Game g{p, s};
    for (auto _ : state) {
        benchmark::DoNotOptimize(&s);
        run_round<with_check>(g);
    }
    state.SetItemsProcessed(state.iterations() * passes_per_round);
}
BENCHMARK(BM_Steps<false>)->Name("StepsWithoutEventCheck");
BENCHMARK(BM_Steps<true>)->Name("StepsWithEventCheck");

// Both loops in turn, so that both see the same machine; the ratio is the
// cost of the checks (goal: at most 1.05).
void BM_EventCheckRatio(benchmark::State& state) {
    test::ScriptedHost host;
    Platform p{host};
    GameState s;
    Game g{p, s};
    double with = 0, without = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&s);
        without += run_round<false>(g);
        with += run_round<true>(g);
    }
    state.counters["ratio"] = without > 0 ? with / without : 0;
}
BENCHMARK(BM_EventCheckRatio);

}  // namespace
}  // namespace morvane
