// The screen's costs next to the plain memory work of the same bytes. Each
// iteration times the operation and, right after it, its baseline (a memset
// or memcpy of the same bytes), so both see the same machine load; the
// benchmark's time is the operation's, and `ratio` is the operation's total
// time over the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t page_bytes = 640 * 350;
constexpr std::size_t frame_bytes = page_bytes * 4;

struct Page {
    test::ScriptedHost host;
    Platform p{host};
    Page() {
        p.make_text_screen();
        p.set_screen_mode(9);
    }
};

// Runs the benchmark loop: `operation` timed as the benchmark's time,
// `baseline` timed beside it for the ratio.
template <typename Op, typename Base>
void measure(benchmark::State& state, Op&& operation, Base&& baseline) {
    double op_seconds = 0, base_seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        operation();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        baseline();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double op = std::chrono::duration<double>(t1 - t0).count();
        op_seconds += op;
        base_seconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(op);
    }
    state.counters["ratio"] = base_seconds > 0 ? op_seconds / base_seconds : 0;
    state.counters["baseline_us"] = base_seconds * 1e6 / static_cast<double>(state.iterations());
}

struct Buffers {
    std::vector<std::uint8_t> from, to;
    explicit Buffers(std::size_t bytes) : from(bytes, 1), to(bytes, 0) {}
    void copy() { std::memcpy(to.data(), from.data(), from.size()); }
    void fill(int value) { std::memset(to.data(), value, to.size()); }
};

void BM_ClearScreen(benchmark::State& state) {
    Page page;
    Buffers memory(page_bytes);
    measure(state, [&] { page.p.clear_screen(); }, [&] { memory.fill(0); });
}
BENCHMARK(BM_ClearScreen)->UseManualTime();

// A screen of 24 full rows, each with its line end, from row 24, so every
// line end scrolls; against a memcpy of the bytes the cells and scrolls write.
void BM_PrintScreenWithScrolling(benchmark::State& state) {
    Page page;
    page.p.locate_cursor(24, 1);
    const std::string row(80, 'M');
    Buffers memory(24 * (80 * 8 * 14 + 322 * 640 + 14 * 640));
    measure(
        state,
        [&] {
            for (int r = 0; r < 24; ++r) {
                page.p.fit_on_line(row);
                page.p.print_text(row, false);
                page.p.print_text("", true);
            }
        },
        [&] { memory.copy(); });
}
BENCHMARK(BM_PrintScreenWithScrolling)->UseManualTime();

// 1000 lines as the game draws its figures: horizontal runs of 15 to 45
// pixels and a few vertical ones; against a memset of the pixels drawn.
void BM_ThousandFigureLines(benchmark::State& state) {
    Page page;
    std::size_t drawn = 0;
    for (int i = 0; i < 1000; ++i) drawn += i % 10 == 9 ? 15 : 15 + i % 31;
    Buffers memory(drawn);
    measure(
        state,
        [&] {
            for (int i = 0; i < 1000; ++i) {
                const float x = static_cast<float>(20 + i % 500), y = static_cast<float>(25 + i % 15);
                if (i % 10 == 9)
                    page.p.draw_line(x, 25, x, 39, 14);
                else
                    page.p.draw_line(x, y, x + static_cast<float>(14 + i % 31), y, 4 + i % 2);
            }
        },
        [&] { memory.fill(4); });
    state.counters["lines_per_s"] =
        benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThousandFigureLines)->UseManualTime();

// 1000 slanted lines of 300 pixels: the float stepping, pixel by pixel.
void BM_ThousandSlantedLines(benchmark::State& state) {
    Page page;
    Buffers memory(1000 * 301);
    measure(
        state,
        [&] {
            for (int i = 0; i < 1000; ++i) {
                const float y = static_cast<float>(i % 300);
                page.p.draw_line(0, y, 300, y + 40, 9);
            }
        },
        [&] { memory.fill(9); });
    state.counters["pixels_per_s"] =
        benchmark::Counter(301000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThousandSlantedLines)->UseManualTime();

// A page that changes at every build: one pixel, then the whole frame.
void BM_BuildFrame(benchmark::State& state) {
    Page page;
    for (int y = 0; y < 350; ++y) page.p.draw_line(0, static_cast<float>(y), 639, static_cast<float>(y), y % 16);
    Buffers memory(frame_bytes);
    int colour = 0;
    measure(
        state,
        [&] {
            page.p.draw_line(639, 349, 639, 349, ++colour);
            page.p.build_frame();
        },
        [&] { memory.copy(); });
}
BENCHMARK(BM_BuildFrame)->UseManualTime();

// A page that stands still: its copy and the comparison that finds it
// unchanged, against a copy of the page's bytes.
void BM_BuildFrameUnchanged(benchmark::State& state) {
    Page page;
    for (int y = 0; y < 350; ++y) page.p.draw_line(0, static_cast<float>(y), 639, static_cast<float>(y), y % 16);
    page.p.build_frame();
    Buffers memory(page_bytes);
    measure(state, [&] { page.p.build_frame(); }, [&] { memory.copy(); });
}
BENCHMARK(BM_BuildFrameUnchanged)->UseManualTime();

// The main thread's side: its copy of the latest frame.
void BM_LatestFrame(benchmark::State& state) {
    Page page;
    page.p.build_frame();
    Buffers memory(frame_bytes);
    measure(
        state,
        [&] {
            Frame f = page.p.latest_frame();
            benchmark::DoNotOptimize(f.pixels.data());
        },
        [&] { memory.copy(); });
}
BENCHMARK(BM_LatestFrame)->UseManualTime();

}  // namespace
}  // namespace morvane
