#pragma once
// A Host for tests on real threads: steady time since the host was made,
// real sleeps and yields, every box answered Yes, and an exit that aborts.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host.h"

namespace morvane::test {

class RealTimeHost : public Host {
public:
    std::int64_t elapsed_ms() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }
    std::int64_t wall_clock_second() override { return 0; }
    std::int64_t local_time_of_day_ms(std::int64_t) override { return 0; }
    void sleep_ms(std::int64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void yield() override { std::this_thread::yield(); }
    BoxAnswer show_message_box(const std::string&, const std::string&, BoxType) override { return BoxAnswer::yes; }
    [[noreturn]] void exit_process(int) override { std::abort(); }
    void page_size_changed(int, int) override {}
    void toggle_full_screen() override {}
    LockKeyStates lock_key_states() override { return {}; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace morvane::test
