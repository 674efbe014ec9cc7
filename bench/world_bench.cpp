// The world tick and the map loop's 6000 polls, each beside the raw work it
// cannot do without: a page fill and the status rows' cells for the tick,
// 6000 zero-length yields for the loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "game/game.h"
#include "tests/support/game_states.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

// Scripted time, but a real yield as the Linux host makes it.
class YieldingHost : public test::ScriptedHost {
public:
    void yield() override { std::this_thread::yield(); }
};

struct World {
    World() {
        platform.set_screen_mode(9);
        test::new_game_values(start);
        state = start;
    }
    YieldingHost host;
    Platform platform{host};
    GameState start, state;
    Game g{platform, state};
};

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What a tick must write at the least: the whole page once, and the cells of
// its four status rows, each cell 14 rows of 8 pixels copied from glyphs
// expanded beforehand.
struct RawTickWork {
    RawTickWork() {
        for (int c = 0; c < 256; ++c)
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 8; ++x) cells[c][y][x] = (vga_font_8x16[c][y + 1] & (0x80 >> x)) ? 15 : 0;
    }
    void operator()(ScreenPage& page) const {
        static const std::string rows[] = {"devils banished: 0 /225  poltergists banshed  0 /57", "lives left: 12 ",
                                           "mp left: 25   hp left: 10000 ",
                                           "press 1 to choose spells  magic potions left: 0 "};
        std::memset(page.pixels.data(), 0, page.pixels.size());
        for (int row = 0; row < 4; ++row)
            for (std::size_t column = 0; column < rows[row].size(); ++column) {
                const auto& cell = cells[static_cast<unsigned char>(rows[row][column])];
                for (int y = 0; y < 14; ++y)
                    std::memcpy(&page.pixels[static_cast<std::size_t>(row * 14 + y) * page.width + column * 8], cell[y], 8);
            }
        benchmark::DoNotOptimize(page.pixels.data());
    }
    std::uint8_t cells[256][14][8];
};

void BM_WorldTick(benchmark::State& bench) {
    World w;
    ScreenPage scratch = w.platform.screen_page;
    const RawTickWork raw_tick_work;
    double tick = 0, raw = 0;
    for (auto _ : bench) {
        w.state = w.start;
        auto t = Clock::now();
        benchmark::DoNotOptimize(world_tick(w.g));
        tick += seconds_since(t);
        t = Clock::now();
        raw_tick_work(scratch);
        raw += seconds_since(t);
    }
    bench.counters["tick_ns"] = benchmark::Counter(tick * 1e9 / static_cast<double>(bench.iterations()));
    bench.counters["raw_ns"] = benchmark::Counter(raw * 1e9 / static_cast<double>(bench.iterations()));
    bench.counters["tick_over_raw"] = raw > 0 ? tick / raw : 0;
}
BENCHMARK(BM_WorldTick);

// Goal: the 6000 polls within 1.1 times the 6000 yields.
void BM_MapLoop6000Polls(benchmark::State& bench) {
    World w;
    double loop = 0, yields = 0;
    for (auto _ : bench) {
        w.state.poll_count = 0;
        auto t = Clock::now();
        benchmark::DoNotOptimize(map_loop(w.g));
        loop += seconds_since(t);
        t = Clock::now();
        for (int i = 0; i < 6000; ++i) w.host.yield();
        yields += seconds_since(t);
    }
    bench.counters["loop_us"] = benchmark::Counter(loop * 1e6 / static_cast<double>(bench.iterations()));
    bench.counters["yields_us"] = benchmark::Counter(yields * 1e6 / static_cast<double>(bench.iterations()));
    bench.counters["loop_over_yields"] = yields > 0 ? loop / yields : 0;
}
BENCHMARK(BM_MapLoop6000Polls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
