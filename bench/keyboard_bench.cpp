// The key poll's one cost must be its zero-length yield: read_key on an
// empty ring against a bare sched_yield in the same run (goal: a ratio of at
// most 1.1). And a full ring of 15 keys drained by the game: cost per key.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

// The Linux host's yield; the rest scripted.
class YieldingHost : public test::ScriptedHost {
public:
    void yield() override { sched_yield(); }
};

// Only the ring's own work: no yield at all.
class QuietHost : public test::ScriptedHost {
public:
    void yield() override {}
};

constexpr int polls_per_round = 1000;

double seconds_of_polls(Platform& p) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < polls_per_round; ++i) benchmark::DoNotOptimize(p.read_key());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double seconds_of_yields() {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < polls_per_round; ++i) {
        sched_yield();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadKeyEmptyRingAgainstYield(benchmark::State& state) {
    YieldingHost host;
    Platform p{host};
    p.empty_keyboard_ring();
    double polls = 0, yields = 0;
    for (auto _ : state) {
        yields += seconds_of_yields();
        polls += seconds_of_polls(p);
    }
    state.counters["ratio"] = yields > 0 ? polls / yields : 0;
    state.counters["ns_per_poll"] = polls * 1e9 / (static_cast<double>(state.iterations()) * polls_per_round);
    state.counters["ns_per_yield"] = yields * 1e9 / (static_cast<double>(state.iterations()) * polls_per_round);
}
BENCHMARK(BM_ReadKeyEmptyRingAgainstYield);

// 15 presses fill the ring; the game's polls take them out again.
template <typename HostType>
void BM_DrainFullRing(benchmark::State& state) {
    HostType host;
    Platform p{host};
    p.empty_keyboard_ring();
    const char keys[] = "bcmvxz 12468bcm";
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i) p.on_key_press(static_cast<unsigned char>(keys[i]));
        for (int i = 0; i < 15; ++i) benchmark::DoNotOptimize(p.read_key());
    }
    state.SetItemsProcessed(state.iterations() * 15);
}
BENCHMARK(BM_DrainFullRing<YieldingHost>)->Name("DrainFullRing/with_yield");
BENCHMARK(BM_DrainFullRing<QuietHost>)->Name("DrainFullRing/ring_only");

}  // namespace
}  // namespace morvane
