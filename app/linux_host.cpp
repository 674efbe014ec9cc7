/*
 * Implements the host services on Linux with POSIX clocks and sleeps, an X message box, and
 * lock-key and modifier queries over a lazily opened X connection of its own. page_size_changed
 * and toggle_full_screen only record their requests, in an atomic packed size and a counter, for
 * the window code to take. Elapsed time counts from construction.
 */
#include "app/linux_host.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "app/message_box.h"

namespace morvane::app {

namespace {

std::int64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

LinuxHost::LinuxHost() : start_ns_(monotonic_ns()) {}

LinuxHost::~LinuxHost() {
    if (lock_display_ != nullptr) XCloseDisplay(lock_display_);
}

std::int64_t LinuxHost::elapsed_ms() { return (monotonic_ns() - start_ns_) / 1'000'000; }

std::int64_t LinuxHost::wall_clock_second() {
    timespec t{};
    if (clock_gettime(CLOCK_REALTIME, &t) != 0) return -1;
    return static_cast<std::int64_t>(t.tv_sec);
}

std::int64_t LinuxHost::local_time_of_day_ms(std::int64_t epoch_second) {
    const std::time_t when = static_cast<std::time_t>(epoch_second);
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return -1;
    // Seconds since local midnight times 1000: 13:05:07 gives (46800 + 300 + 7) * 1000 =
    // 47,107,000.
    return (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000;
}

void LinuxHost::sleep_ms(std::int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<std::time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    // nanosleep writes the time still left into left, so a signal resumes the sleep for the
    // remainder only; any other failure ends the wait.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void LinuxHost::yield() { sched_yield(); }

BoxAnswer LinuxHost::show_message_box(const std::string& text, const std::string& caption, BoxType type) {
    // A count rather than a flag, so box_shown stays true while any box on any thread waits.
    boxes_shown_.fetch_add(1);
    // The game window stays usable meanwhile: a close or an ending key
    // there closes the box as No, so the shutdown is not kept waiting.
    const BoxAnswer answer =
        run_message_box(text, caption, type, game_window_.load(), stopping_);
    boxes_shown_.fetch_sub(1);
    return answer;
}

void LinuxHost::exit_process(int code) {
    // Other threads keep running: no static destructors, no atexit.
    std::fflush(nullptr);
    // _exit runs no atexit handlers and flushes no stdio, hence the flush before it.
    _exit(code);
}

void LinuxHost::page_size_changed(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Width in the high 32 bits, height in the low: 640 by 400 becomes 640 << 32 | 400. Sizes that
    // are not positive are dropped, so a stored request is never the 0 that means none.
    size_request_.store(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
}

void LinuxHost::toggle_full_screen() { ++full_screen_toggles_; }

_XDisplay* LinuxHost::lock_key_display() {
    if (lock_display_ == nullptr && !lock_display_failed_) {
        lock_display_ = XOpenDisplay(nullptr);
        // A failed open is remembered, so later queries return default states without retrying.
        lock_display_failed_ = lock_display_ == nullptr;
    }
    return lock_display_;
}

LockKeyStates LinuxHost::lock_key_states() {
    LockKeyStates states;
    Display* display = lock_key_display();
    unsigned int indicators = 0;
    if (display == nullptr || XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success) return states;
    states.caps_lock = (indicators & 1u) != 0;
    states.num_lock = (indicators & 2u) != 0;
    states.scroll_lock = (indicators & 4u) != 0;
    return states;
}

HeldModifiers LinuxHost::held_modifiers() {
    HeldModifiers held;
    Display* display = lock_key_display();
    XkbStateRec state{};
    if (display == nullptr || XkbGetState(display, XkbUseCoreKbd, &state) != Success) return held;
    held.shift = (state.mods & ShiftMask) != 0;
    held.ctrl = (state.mods & ControlMask) != 0;
    held.alt = (state.mods & Mod1Mask) != 0;
    return held;
}

}  // namespace morvane::app
