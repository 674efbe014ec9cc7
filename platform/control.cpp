// Program control: the event check, errors and their dialogs, the halt of
// the game thread, the control keys, and the timer and housekeeping threads.
#include "platform/platform.h"

#include <array>
#include <cstdio>
#include <new>
#include <thread>
#include <utility>

namespace morvane {

namespace {

struct ErrorText {
    std::uint32_t number;
    const char* message;
};

constexpr std::array<ErrorText, 11> error_texts = {{
    {error::illegal_function_call, "Illegal function call"},
    {error::bad_file_name_or_number, "Bad file name or number"},
    {error::file_not_found, "File not found"},
    {error::bad_file_mode, "Bad file mode"},
    {error::file_already_open, "File already open"},
    {error::bad_record_number, "Bad record number"},
    {error::bad_file_name, "Bad file name"},
    {error::device_unavailable, "Device unavailable"},
    {error::permission_denied, "Permission denied"},
    {error::path_file_access_error, "Path/File access error"},
    {error::path_not_found, "Path not found"},
}};

bool is_critical(int number) {
    return number == error::division_by_zero || number == error::out_of_memory ||
           (number >= error::first_out_of_memory_copy && number <= error::last_out_of_memory_copy);
}

constexpr int key_f4 = key_code::extended(0x3E);
constexpr int key_enter = 13;

// How long end_program waits for its prompt to be drawn: about six frames.
// A window that draws nothing (unmapped, minimised) does not hold it longer.
constexpr std::int64_t page_shown_limit_ms = 200;

}  // namespace

std::string_view error_message(std::uint32_t number) {
    for (const ErrorText& e : error_texts)
        if (e.number == number) return e.message;
    return "Unprintable error";
}

void Platform::observe_event_checks(std::function<void(int)> observer) {
    event_check_observer = std::move(observer);
    control.event_flag.store(event_check_observer ? 1 : 0);
}

void Platform::check_events(int step) {
    control.event_flag.store(0);
    if (event_check_observer) {
        event_check_observer(step);
        control.event_flag.store(1);
    }
    while (control.pause_flag.load() != 0 || control.stop_flag.load() != 0) {
        if (control.stop_flag.load() != 0) halt_game_thread();
        host.sleep_ms(10);
    }
    if (error_pending()) report_error(step);
}

bool Platform::stop_requested() const {
    return (control.close_requested.load() & 1) != 0 || control.program_ended_flag.load() != 0 ||
           control.stop_flag.load() != 0;
}

void Platform::raise_error(int number) {
    if (is_critical(number)) {
        // Nothing is closed first: the box, then the exit.
        try {
            char caption[32];
            if (number == error::division_by_zero)
                std::snprintf(caption, sizeof caption, "Critical Error");
            else if (number == error::out_of_memory)
                std::snprintf(caption, sizeof caption, "Critical Error #1");
            else
                std::snprintf(caption, sizeof caption, "Critical Error #%d", number - 500);
            host.show_message_box(number == error::division_by_zero ? "Division by zero" : "Out of memory", caption,
                                  BoxType::ok);
        } catch (const std::bad_alloc&) {
        }
        host.end_process(0);
    }
    if (number <= 0) number = error::illegal_function_call;
    // The first error wins until it is reported, whichever thread raises it.
    std::uint32_t none = 0;
    if (!control.pending_error.compare_exchange_strong(none, static_cast<std::uint32_t>(number))) return;
    control.event_flag.store(1);
}

void Platform::report_error(int step) {
    const std::uint32_t number = control.pending_error.load();
    char text[256];
    const std::string_view message = error_message(number);
    std::snprintf(text, sizeof text, "Line: %u (in %s)\n%.*s%s", static_cast<unsigned>(step), "main module",
                  static_cast<int>(message.size()), message.data(), "\nContinue?");
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s%u", "Unhandled Error #", static_cast<unsigned>(number));
    BoxAnswer answer = BoxAnswer::no;
    try {
        answer = host.show_message_box(text, caption, BoxType::yes_no);
    } catch (const std::bad_alloc&) {
        host.end_process(0);
    }
    if (answer == BoxAnswer::yes) {
        control.pending_error.store(0);
        return;
    }
    control.program_ended_flag.store(1);
    halt_game_thread();
}

void Platform::halt_game_thread() { throw GameThreadHalted{}; }

void Platform::game_thread_entry(const std::function<void()>& body) {
    control.game_thread.store(std::this_thread::get_id());
    try {
        body();
        // Past the last step stands the end of the program.
        end_program();
    } catch (const GameThreadHalted&) {
    } catch (const std::bad_alloc&) {
        // The game's storage could not grow: the out-of-memory box and exit.
        raise_error(error::out_of_memory);
    }
    rest_as_halted();
}

void Platform::rest_as_halted() {
    control.exit_bits.fetch_or(1);
    // The shutdown ends the process from the housekeeping thread.
    for (;;) host.sleep_ms(16);
}

void Platform::display_lost() {
    request_close();
    const std::thread::id self = std::this_thread::get_id();
    if (self == control.housekeeping_thread.load()) {
        shut_down();
    } else if (self == control.game_thread.load()) {
        // Its only connection is a message box's, shown between operations
        // and never inside a file operation, so it can halt where it stands
        // and the files can close behind it.
        rest_as_halted();
    } else {
        // The window's thread waits for the housekeeping thread to see the
        // close.
        for (;;) host.sleep_ms(16);
    }
}

bool Platform::ends_the_program(int code) const {
    return code == key_code::break_key || (code == key_f4 && modifiers.alt.load());
}

bool Platform::handle_control_key(int code) {
    if (ends_the_program(code)) {
        control.program_ended_flag.store(1);
        return true;
    }
    const bool alt = modifiers.alt.load();
    const bool ctrl = modifiers.ctrl.load();
    if (code == key_code::pause || (code == key_code::num_lock && ctrl)) {
        control.pause_flag.fetch_or(1);
        control.event_flag.store(1);
        return true;
    }
    if (control.pause_flag.load() & 1) {
        control.pause_flag.fetch_and(static_cast<std::uint8_t>(~1u));
        // The key ends the pause and reaches no ring; a modifier or lock key
        // goes on only to have its state recorded.
        return !is_modifier_key(code) && !is_lock_key(code);
    }
    if (code == key_enter && alt) {
        host.toggle_full_screen();
        return true;
    }
    return false;
}

void Platform::timer_thread_main() {
    // The game has no timed events: the thread only waits for the stop.
    while (control.stop_flag.load() == 0) host.sleep_ms(1);
    control.exit_bits.fetch_or(2);
}

void Platform::housekeeping_thread_main() {
    control.housekeeping_thread.store(std::this_thread::get_id());
    for (bool frame_pass = false;; frame_pass = !frame_pass) {
        if (control.mode_switch_request.load() == 1) {
            control.mode_switch_request.store(2);
            while (control.mode_switch_request.load() != 0) host.sleep_ms(1);
        }
        if (control.close_requested.load() & 1) break;
        host.sleep_ms(15);
        host.sleep_ms(1);
        if (control.program_ended_flag.load() != 0) break;
        audio_output_step();
        if (frame_pass)
            build_frame();
        else
            sync_lock_keys();
    }
    shut_down();
}

void Platform::shut_down() {
    // Files are closed only once the game thread has halted, so no file
    // operation of the game runs during or after the close.
    control.stop_flag.store(1);
    control.event_flag.store(1);
    while (control.exit_bits.load() != 3) host.sleep_ms(16);
    close_all_files();
    close_audio();
    host.end_process(0);
}

void Platform::drop_keys_until_page_shown() {
    std::uint64_t copies_before = 0;
    {
        std::lock_guard<std::mutex> lock(page_lock);
        copies_before = frame.page_copies;
    }
    // A host whose window has never drawn (a test's) has nothing to wait for.
    const bool window_draws = frame.drawn_page_copy.load() != 0;
    const std::int64_t give_up_ms = host.elapsed_ms() + page_shown_limit_ms;
    for (;;) {
        // Shown first, then drained: a key that came before the drawing goes.
        const bool shown = !window_draws || frame.drawn_page_copy.load() > copies_before;
        while (!read_key().empty()) host.yield();
        if (shown || host.elapsed_ms() >= give_up_ms) return;
        if (control.stop_flag.load() != 0) halt_game_thread();
        host.sleep_ms(1);
    }
}

void Platform::end_program() {
    close_all_files();
    narrow_view_to_last_row();
    print_text("", true);
    print_text("Press any key to continue", false);
    // Keys pressed before the prompt is on the screen do not count.
    drop_keys_until_page_shown();
    for (;;) {
        host.sleep_ms(100);
        if (control.stop_flag.load() != 0) halt_game_thread();
        if (!read_key().empty()) break;
    }
    control.program_ended_flag.store(1);
    halt_game_thread();
}

}  // namespace morvane
