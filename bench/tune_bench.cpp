// Rendering the victory tune next to writing the same frames with memset.
// Each iteration times the render and, right after it, the memset of the
// same bytes (stereo 16-bit frames), so both see the same machine load;
// `ratio` is the render's total time over the memset's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/tune.h"

namespace morvane {
namespace {

using Clock = std::chrono::steady_clock;

void BM_RenderVictoryTune(benchmark::State& state) {
    TuneSettings first;
    const std::size_t frames = render_tune_text("acaddegccc", first).hand_overs.at(0).size();
    std::vector<std::int16_t> target(frames * 2);
    double render_seconds = 0, memset_seconds = 0;
    for (auto _ : state) {
        TuneSettings settings;
        const auto t0 = Clock::now();
        RenderedTune r = render_tune_text("acaddegccc", settings);
        benchmark::DoNotOptimize(r.hand_overs.data());
        const auto t1 = Clock::now();
        std::memset(target.data(), 0, target.size() * sizeof(std::int16_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        render_seconds += std::chrono::duration<double>(t1 - t0).count();
        memset_seconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ratio"] = memset_seconds > 0 ? render_seconds / memset_seconds : 0;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames));
}
BENCHMARK(BM_RenderVictoryTune)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
