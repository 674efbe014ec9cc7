#pragma once
// The Host on Linux: monotonic and wall-clock time, sleeps, the X11 message
// box, the process exit, and the window requests that the main thread
// applies in its redraw.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/host.h"

struct _XDisplay;

namespace morvane::app {

struct HeldModifiers {
    bool shift = false, ctrl = false, alt = false;
};

class LinuxHost final : public Host {
public:
    LinuxHost();
    ~LinuxHost() override;

    // What a waiting message box watches: once it holds, the box closes as
    // No, so that the shutdown is not kept waiting. Set once, before any
    // thread starts.
    void close_boxes_when(std::function<bool()> stopping) { stopping_ = std::move(stopping); }

    std::int64_t elapsed_ms() override;
    std::int64_t wall_clock_second() override;
    std::int64_t local_time_of_day_ms(std::int64_t epoch_second) override;
    void sleep_ms(std::int64_t ms) override;
    void yield() override;
    BoxAnswer show_message_box(const std::string& text, const std::string& caption, BoxType type) override;
    [[noreturn]] void exit_process(int code) override;
    void page_size_changed(int width, int height) override;
    void toggle_full_screen() override;
    // Housekeeping thread (and start-up, before the threads exist).
    LockKeyStates lock_key_states() override;

    // Start-up only: Shift, Ctrl and Alt as the system has them now.
    HeldModifiers held_modifiers();

    // ---- The main thread's side ----

    // The game window's X id, for the message boxes that it owns (any
    // thread reads it); 0 before the window exists.
    void set_game_window(unsigned long xid) { game_window_.store(xid); }

    // True while a message box waits; the window's key callbacks then take
    // keys through on_key_press_while_box_shown.
    bool box_shown() const { return boxes_shown_.load() > 0; }

    // The latest page size asked for since the last call, as width << 32 |
    // height, or 0.
    std::uint64_t take_size_request() { return size_request_.exchange(0); }
    // How many full-screen switches were asked for since the last call. The
    // key path asks and the redraw takes them, both on the main thread.
    int take_full_screen_toggles() { return std::exchange(full_screen_toggles_, 0); }

private:
    _XDisplay* lock_key_display();

    std::int64_t start_ns_ = 0;
    std::function<bool()> stopping_ = [] { return false; };
    std::atomic<unsigned long> game_window_{0};
    std::atomic<int> boxes_shown_{0};
    std::atomic<std::uint64_t> size_request_{0};
    int full_screen_toggles_ = 0;  // main thread only
    _XDisplay* lock_display_ = nullptr;  // start-up's, then the housekeeping thread's
    bool lock_display_failed_ = false;
};

}  // namespace morvane::app
