#pragma once
// A Host for tests: time moves only when the platform sleeps (or the test
// sets it), dialogs are answered from a script, and an exit is thrown.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace morvane::test {

struct ShownBox {
    std::string text;
    std::string caption;
    BoxType type;
};

// Thrown by exit_process so that the test regains control.
struct ProcessExited {
    int code;
};

class ScriptedHost : public Host {
public:
    std::int64_t now_ms = 0;              // elapsed_ms
    std::int64_t epoch_second = 1'700'000'000;
    std::int64_t time_of_day_ms = 0;      // what local_time_of_day_ms answers
    std::int64_t slept_ms = 0;            // total of all sleeps
    int yields = 0;
    std::vector<ShownBox> boxes;
    std::deque<BoxAnswer> answers;        // Yes (or OK) when empty
    std::vector<int> exits;
    int page_width = 0, page_height = 0;
    int full_screen_toggles = 0;
    LockKeyStates locks;
    std::function<void()> on_yield;       // runs at every yield
    std::function<void(std::int64_t)> on_sleep;  // runs after every sleep

    std::int64_t elapsed_ms() override { return now_ms; }
    // Each reading is a second later, so start_clock sees the change at once.
    std::int64_t wall_clock_second() override { return epoch_second + wall_clock_reads++; }
    std::int64_t local_time_of_day_ms(std::int64_t) override { return time_of_day_ms; }
    void sleep_ms(std::int64_t ms) override {
        now_ms += ms;
        slept_ms += ms;
        if (on_sleep) on_sleep(ms);
    }
    void yield() override {
        ++yields;
        if (on_yield) on_yield();
    }
    BoxAnswer show_message_box(const std::string& text, const std::string& caption, BoxType type) override {
        boxes.push_back({text, caption, type});
        if (type == BoxType::ok) return BoxAnswer::ok;
        if (answers.empty()) return BoxAnswer::yes;
        const BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    [[noreturn]] void exit_process(int code) override {
        exits.push_back(code);
        throw ProcessExited{code};
    }
    void page_size_changed(int width, int height) override {
        page_width = width;
        page_height = height;
    }
    void toggle_full_screen() override { ++full_screen_toggles; }
    LockKeyStates lock_key_states() override { return locks; }

private:
    int wall_clock_reads = 0;
};

}  // namespace morvane::test
