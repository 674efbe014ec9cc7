// The dark-magic animation (5000 passes of the moved figure through
// draw_line, with an event check after every step) against the physical
// limit of the same work: memset of the same runs' pixels, 5000 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <span>

#include "game/enemy_figures.h"
#include "game/game.h"
#include "tests/support/scripted_host.h"

namespace {

using namespace morvane;
namespace fig = enemy_figures;

// One battle per benchmark run. The screen mode is set once, and `devil` chooses which of the two
// rolls is 1 and which is 0.
struct Battle {
    test::ScriptedHost host;
    Platform platform{host};
    GameState state;
    Game game{platform, state};

    explicit Battle(bool devil) {
        platform.set_screen_mode(9);
        state.devil_roll = devil ? 1 : 0;
        state.poltergeist_roll = devil ? 0 : 1;
        state.devil_hp = 1e9f;
        state.poltergeist_hp = 1e9f;
    }
    // Resets mp to 25 before every cast, so each iteration starts from the same mp.
    void cast() {
        state.mp = 25;
        benchmark::DoNotOptimize(dark_magic_cast(game));
    }
};

// Each run fills x1..x2 inclusive on row y. For example, x1 = 10 and x2 = 14 write 5 bytes at y *
// width + 10.
void memset_runs(ScreenPage& page, std::span<const fig::Run> runs, int colour) {
    for (const fig::Run& r : runs)
        std::memset(&page.pixels[static_cast<std::size_t>(r.y) * static_cast<std::size_t>(page.width) +
                                 static_cast<std::size_t>(r.x1)],
                    colour, static_cast<std::size_t>(r.x2 - r.x1) + 1);
}

// 5000 passes of the same pixels written with memset, a run at a time.
void memset_passes(Platform& platform, bool devil) {
    for (int pass = 0; pass < 5000; ++pass) {
        {
            // The lock is taken once per pass, not once per run.
            std::lock_guard<std::mutex> lock(platform.page_lock);
            if (devil)
                memset_runs(platform.screen_page, fig::moved_devil_runs, fig::devil_colour);
            else
                memset_runs(platform.screen_page, fig::moved_poltergeist_runs, fig::poltergeist_colour);
        }
        // Keeps the compiler from merging or dropping the identical stores of successive passes.
        benchmark::ClobberMemory();
    }
}

// Keeps the shortest of 20 timings of the 5000 passes. The start value of 1e30 ensures the first
// timing is always taken.
double seconds_of_memset_passes(Platform& platform, bool devil) {
    double best = 1e30;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        memset_passes(platform, devil);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_DarkMagicAnimation(benchmark::State& st) {
    const bool devil = st.range(0) == 1;
    Battle b(devil);
    // Measured once, before the timed loop, on the same page that the casts draw to.
    const double limit = seconds_of_memset_passes(b.platform, devil);
    double spent = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        b.cast();
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The ratio is the mean time of one cast over the memset limit. For example, 2 ms per cast
    // against a 0.5 ms limit gives 4.
    const double per_cast = spent / static_cast<double>(st.iterations());
    st.counters["memset_us"] = limit * 1e6;
    st.counters["ratio_to_memset"] = per_cast / limit;
    st.SetLabel(devil ? "devil, 25 runs a pass" : "poltergeist, 15 runs a pass");
}
// Arg(1) runs the devil, Arg(0) the poltergeist.
BENCHMARK(BM_DarkMagicAnimation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MemsetSameRuns(benchmark::State& st) {
    const bool devil = st.range(0) == 1;
    Battle b(devil);
    // Times the memset passes directly, per iteration, without taking the best of 20.
    for (auto _ : st) memset_passes(b.platform, devil);
}
BENCHMARK(BM_MemsetSameRuns)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
