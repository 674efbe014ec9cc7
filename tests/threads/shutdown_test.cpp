// The game, timer and housekeeping threads together: every way of ending
// the program reaches the shutdown, which waits for both exit bits, closes
// the files and exits with 0. A lost X server ends it the same way, from
// each thread whose connection notices.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using test::ProcessExited;

// Thrown by every wait once the test is over, to take a halted game thread
// (which otherwise sleeps for ever) back to its std::thread.
struct TestOver {};

class ThreadedHost : public Host {
public:
    std::atomic<bool> over{false};
    std::atomic<int> exit_code{-1};
    std::atomic<int> exits{0};
    std::atomic<int> page_changes{0};
    std::atomic<int> pause_sleeps{0};  // only a paused event check sleeps 10 ms
    std::atomic<std::int64_t> longest_sleep{0};
    // The X connections that have failed: the lock keys' (housekeeping
    // thread) and the message box's (its caller); either one calls
    // display_lost as the X library's handler does.
    std::atomic<bool> lock_key_display_lost{false};
    std::atomic<bool> box_display_lost{false};
    std::atomic<bool> box_waits_for_stop{false};  // the box's display fails once the shutdown runs
    Platform* platform = nullptr;  // set before the threads start

    std::int64_t elapsed_ms() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }
    std::int64_t wall_clock_second() override { return -1; }
    std::int64_t local_time_of_day_ms(std::int64_t) override { return 0; }
    void sleep_ms(std::int64_t ms) override {
        if (over.load()) throw TestOver{};
        if (ms == 10) pause_sleeps.fetch_add(1);
        std::int64_t longest = longest_sleep.load();
        while (ms > longest && !longest_sleep.compare_exchange_weak(longest, ms)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void yield() override {
        if (over.load()) throw TestOver{};
        std::this_thread::yield();
    }
    BoxAnswer show_message_box(const std::string& text, const std::string& caption, BoxType type) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            boxes_.push_back({text, caption, type});
        }
        if (box_waits_for_stop.load())
            while (!platform->stop_flag_set()) sleep_ms(1);
        if (box_display_lost.load()) platform->display_lost();
        if (type == BoxType::ok) return BoxAnswer::ok;
        return answer;
    }
    [[noreturn]] void exit_process(int code) override {
        exit_code.store(code);
        exits.fetch_add(1);
        throw ProcessExited{code};
    }
    void page_size_changed(int, int) override { page_changes.fetch_add(1); }
    void toggle_full_screen() override {}
    LockKeyStates lock_key_states() override {
        if (lock_key_display_lost.load()) platform->display_lost();
        return {};
    }

    std::vector<test::ShownBox> boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }
    BoxAnswer answer = BoxAnswer::yes;  // set before the threads start

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::vector<test::ShownBox> boxes_;
};

class Shutdown : public ::testing::Test {
protected:
    ThreadedHost host;
    Platform p{host};
    GameState state;
    std::atomic<int> passes{0};
    std::atomic<bool> reached_game_code_after_stop{false};
    std::atomic<int> checking{0};  // the step whose event check runs, else 0
    std::atomic<bool> housekeeping_exited{false};
    std::atomic<bool> housekeeping_ended{false};
    std::filesystem::path file;

    void SetUp() override {
        host.platform = &p;
        std::random_device entropy;
        file = std::filesystem::temp_directory_path() / ("morvane-shutdown-" + std::to_string(entropy()));
        p.empty_keyboard_ring();
        p.make_text_screen();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }

    // The event check of a step, noting the step while it runs: a game
    // thread that stops there leaves it set.
    void check(Game& g, int step) {
        checking = step;
        g.check(step);
        checking = 0;
    }

    // Steps as the game makes them: the mode switch, a file, then a loop of
    // actions with their event checks and a key poll.
    void game_steps(const std::function<void(Game&, int)>& each_pass) {
        Game g{p, state};
        p.set_screen_mode(9);
        check(g, 1);
        p.open_file(file.string(), 1);
        check(g, 19);
        for (int n = 0;; ++n) {
            if (p.control.stop_flag.load() != 0 && p.control.exit_bits.load() == 3)
                reached_game_code_after_stop = true;
            state.hp = static_cast<float>(n);
            p.put_bytes(Game::save_file_number, 1, byte_view(state.hp));
            check(g, 233);
            each_pass(g, n);
            state.key = p.read_key();
            check(g, 553);
            passes.fetch_add(1);
        }
    }

    // Starts the three threads as the program entry does, runs `main_thread`
    // on the test thread, and waits for the exit.
    void run(const std::function<void(Game&, int)>& each_pass, const std::function<void()>& main_thread) {
        std::thread game([&] {
            try {
                p.game_thread_entry([&] { game_steps(each_pass); });
            } catch (const TestOver&) {
            } catch (const ProcessExited&) {
                // An exit that is not the shutdown's; the host counts it.
            }
        });
        std::thread timer([&] {
            try {
                p.timer_thread_main();
            } catch (const TestOver&) {
            }
        });
        std::thread housekeeping([&] {
            try {
                p.housekeeping_thread_main();
            } catch (const ProcessExited&) {
                housekeeping_exited = true;
            } catch (const TestOver&) {
            }
            housekeeping_ended = true;
        });
        main_thread();
        // A shutdown that never ends fails the test instead of hanging it.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!housekeeping_ended.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!housekeeping_ended.load()) ADD_FAILURE() << "the shutdown never ended the process";
        // Also takes back a timer that an exit without the stop left waiting.
        host.over = true;
        housekeeping.join();
        timer.join();
        game.join();
    }

    void wait_for_passes(int n) {
        while (passes.load() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void wait_for_pause_sleeps(int n) {
        while (host.pause_sleeps.load() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void expect_clean_exit() {
        EXPECT_TRUE(housekeeping_exited.load());
        EXPECT_EQ(host.exits.load(), 1);
        EXPECT_EQ(host.exit_code.load(), 0);
        EXPECT_EQ(p.control.exit_bits.load(), 3);
        EXPECT_EQ(p.control.stop_flag.load(), 1);
        EXPECT_TRUE(p.file_number_table.empty());
        EXPECT_FALSE(reached_game_code_after_stop.load());
        EXPECT_EQ(host.page_changes.load(), 1);
        // Every wait polls; none is a timer that ends the program.
        EXPECT_LE(host.longest_sleep.load(), 16);
    }
};

TEST_F(Shutdown, CloseRequestStopsTheGameAtItsNextCheck) {
    run([](Game&, int) {},
        [&] {
            wait_for_passes(50);
            p.request_close();
        });
    expect_clean_exit();
    EXPECT_EQ(p.control.program_ended_flag.load(), 0);
    EXPECT_TRUE(host.boxes().empty());
}

TEST_F(Shutdown, AltF4FromTheMainThread) {
    run([](Game&, int) {},
        [&] {
            wait_for_passes(20);
            p.modifiers.alt = true;
            EXPECT_TRUE(p.handle_control_key(key_code::extended(0x3E)));
        });
    expect_clean_exit();
    EXPECT_EQ(p.control.program_ended_flag.load(), 1);
}

TEST_F(Shutdown, NoInTheErrorDialogEndsTheProgram) {
    host.answer = BoxAnswer::no;
    run(
        [](Game& g, int n) {
            if (n == 30) {
                g.p.raise_error(52);
                g.check(20);
            }
        },
        [] {});
    expect_clean_exit();
    EXPECT_EQ(p.control.program_ended_flag.load(), 1);
    const auto boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Unhandled Error #52");
    EXPECT_EQ(passes.load(), 30);
}

TEST_F(Shutdown, ErrorRaisedByAnotherThreadIsReportedOnTheGameThread) {
    run([](Game&, int) {},
        [&] {
            wait_for_passes(10);
            p.raise_error(68);
            while (host.boxes().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            p.request_close();
        });
    expect_clean_exit();
    const auto boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Unhandled Error #68");
    EXPECT_EQ(boxes[0].text.rfind("Line: ", 0), 0u);
}

TEST_F(Shutdown, PausedGameEndsOnClose) {
    run([](Game&, int) {},
        [&] {
            wait_for_passes(10);
            EXPECT_TRUE(p.handle_control_key(key_code::pause));
            // Held at an event check: no pass ends while it sleeps there.
            wait_for_pause_sleeps(1);
            const int held = passes.load();
            wait_for_pause_sleeps(4);
            EXPECT_EQ(passes.load(), held);
            p.request_close();
        });
    expect_clean_exit();
}

TEST_F(Shutdown, PauseEndsOnAKeyAndPlayGoesOn) {
    run([](Game&, int) {},
        [&] {
            wait_for_passes(10);
            p.handle_control_key(key_code::pause);
            wait_for_pause_sleeps(2);
            EXPECT_TRUE(p.handle_control_key('q'));
            const int after = passes.load();
            wait_for_passes(after + 20);
            p.request_close();
        });
    expect_clean_exit();
}

// The end-of-program prompt with the real frame builder: the window (this
// thread) draws each new frame and presses keys once one shows the prompt,
// and a key after that ends the program.
TEST_F(Shutdown, AKeyOnceThePromptIsDrawnEndsTheProgram) {
    run(
        [](Game& g, int n) {
            if (n == 20) g.p.end_program();
        },
        [&] {
            // The prompt's first cell, on row 25 of the 640 x 350 page.
            auto shows_prompt = [](const Frame& f) {
                if (f.height != 350) return false;
                for (int y = 336; y < 350; ++y)
                    for (int x = 0; x < 8; ++x)
                        if (f.pixels[static_cast<std::size_t>(y) * 640 + x] != 0) return true;
                return false;
            };
            Frame frame;
            bool prompt_drawn = false;
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!housekeeping_ended.load() && std::chrono::steady_clock::now() < give_up) {
                if (p.take_frame_if_newer(frame)) {
                    p.frame_drawn(frame.page_copy);
                    prompt_drawn = prompt_drawn || shows_prompt(frame);
                }
                if (prompt_drawn) p.on_key_press('y');
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        });
    EXPECT_TRUE(housekeeping_exited.load());
    EXPECT_EQ(host.exit_code.load(), 0);
    EXPECT_EQ(p.control.program_ended_flag.load(), 1);
    EXPECT_EQ(p.control.exit_bits.load(), 3);
    EXPECT_TRUE(p.file_number_table.empty());
    EXPECT_EQ(passes.load(), 20);
}

// The lock keys' connection is the housekeeping thread's: the shutdown
// runs right there, and the game halts at its next event check.
TEST_F(Shutdown, LostDisplayOnTheHousekeepingThreadShutsDownThere) {
    run([](Game&, int) {},
        [&] {
            wait_for_passes(20);
            host.lock_key_display_lost = true;
        });
    expect_clean_exit();
    EXPECT_NE(checking.load(), 0);
    EXPECT_EQ(p.control.close_requested.load(), 1);
}

// A message box's connection is the game thread's: the thread halts inside
// the box, and the housekeeping thread shuts down. The box of an error waits
// inside that step's event check; a critical box is shown between checks.
struct LostBox {
    const char* name;
    int error;             // raised on the 30th pass
    bool after_close;      // the display fails while the shutdown already waits
    int stopped_in_check;  // the step whose check was running, 0 for none
    const char* caption;
};

void PrintTo(const LostBox& c, std::ostream* os) { *os << c.name; }

class LostBoxDisplay : public Shutdown, public ::testing::WithParamInterface<LostBox> {};

TEST_P(LostBoxDisplay, HaltsTheGameThreadInTheBox) {
    const LostBox& c = GetParam();
    host.box_display_lost = true;
    host.box_waits_for_stop = c.after_close;
    run(
        [&](Game& g, int n) {
            if (n == 30) {
                g.p.raise_error(c.error);
                check(g, 20);
            }
        },
        [&] {
            if (!c.after_close) return;
            while (host.boxes().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            p.request_close();
        });
    expect_clean_exit();
    EXPECT_EQ(checking.load(), c.stopped_in_check);
    EXPECT_EQ(passes.load(), 30);
    EXPECT_EQ(p.control.program_ended_flag.load(), 0);
    const auto boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(Boxes, LostBoxDisplay,
                         ::testing::Values(LostBox{"ErrorDialog", error::bad_file_name_or_number, false, 20,
                                                   "Unhandled Error #52"},
                                           LostBox{"ErrorDialogDuringTheShutdown", error::bad_file_name_or_number,
                                                   true, 20, "Unhandled Error #52"},
                                           LostBox{"CriticalBox", error::out_of_memory, false, 0,
                                                   "Critical Error #1"}),
                         [](const ::testing::TestParamInfo<LostBox>& row) { return std::string(row.param.name); });

// The window's connection is the main thread's: it asks for the close and
// waits there, never returning, while the shutdown ends the process.
TEST_F(Shutdown, LostDisplayOnTheMainThreadWaitsForTheShutdown) {
    std::atomic<bool> still_waiting_at_exit{false};
    std::thread window;
    run([](Game&, int) {},
        [&] {
            wait_for_passes(20);
            window = std::thread([&] {
                try {
                    p.display_lost();
                } catch (const TestOver&) {
                    still_waiting_at_exit = true;
                } catch (const ProcessExited&) {
                }
            });
        });
    window.join();
    expect_clean_exit();
    EXPECT_TRUE(still_waiting_at_exit.load());
    EXPECT_NE(checking.load(), 0);
}

}  // namespace
}  // namespace morvane
