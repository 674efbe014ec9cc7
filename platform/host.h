#pragma once
// The seam between the platform layer and the operating system, for what
// a test must script: time and sleeps, the message box, the process exit,
// the lock-key states and the window's requests. The Linux program
// implements it in app/; tests implement it with scripted time, answers and
// exits. Files (POSIX, files.cpp) and sound (OpenAL, tune.cpp) stay outside
// it: tests use real files in a temporary folder, and OpenAL with no context
// or with its wave backend.

#include <cstdint>
#include <cstdlib>
#include <string>

namespace morvane {

// Box types as the platform passes them (system modal, buttons).
enum class BoxType : std::uint32_t {
    ok = 0x1000,      // critical errors and the "Alert" box
    yes_no = 0x1004,  // the error dialog
};

enum class BoxAnswer { ok, yes, no };

struct LockKeyStates {
    bool caps_lock = false;
    bool num_lock = false;
    bool scroll_lock = false;
};

class Host {
public:
    virtual ~Host() = default;

    // Milliseconds since the process started; never goes backwards.
    // Called by the clock (start-up and every draw), the tune's hand-over and
    // wait and end_program's wait for its prompt to be drawn (game), and the
    // audio output step (housekeeping); on Linux the window reads it too
    // (main).
    virtual std::int64_t elapsed_ms() = 0;

    // Whole seconds of wall-clock time since the epoch, or -1 when it cannot
    // be read. Called by start_clock only.
    virtual std::int64_t wall_clock_second() = 0;

    // Local time of day of that second in milliseconds,
    // (hour * 3600 + minute * 60 + second) * 1000, or -1 on failure.
    virtual std::int64_t local_time_of_day_ms(std::int64_t epoch_second) = 0;

    // Sleeps the calling thread: the platform's waits and polls, and on
    // Linux the window's redraw timer and the main thread once its event
    // loop has ended. Three waits must not lose time: set_screen_mode's wait
    // for the frame builder and end_program's reads of the keys that wait
    // yield instead, and start_clock busy-polls.
    virtual void sleep_ms(std::int64_t ms) = 0;

    // Gives up the rest of the time slice once (a zero-length sleep).
    // Called by read_key on every poll, by set_screen_mode's wait and
    // between end_program's reads of the keys that wait.
    virtual void yield() = 0;

    // A message box owned by the program window; blocks only the caller.
    // Called by raise_error (a critical box, any thread) and report_error
    // (the error dialog, game thread).
    virtual BoxAnswer show_message_box(const std::string& text, const std::string& caption,
                                       BoxType type) = 0;

    // Ends the process with the code. Never returns. Called by the shutdown
    // (housekeeping thread), after a critical box, and by report_error when
    // memory runs out for its dialog; on Linux also by start-up's failures
    // (111, 222, 1).
    [[noreturn]] virtual void exit_process(int code) = 0;

    // What the platform calls: exit_process, for compilers that do not see
    // the [[noreturn]] of a virtual call.
    [[noreturn]] void end_process(int code) {
        exit_process(code);
        std::abort();
    }

    // The screen page changed size: the mode switch on the game thread. The
    // window follows on the main thread.
    virtual void page_size_changed(int width, int height) = 0;

    // Alt+Enter, from the key-press path on the main thread: switch the
    // window between full screen and windowed.
    virtual void toggle_full_screen() = 0;

    // Caps Lock, Num Lock and Scroll Lock as the system has them now. Called
    // by sync_lock_keys (the housekeeping pass, and start-up).
    virtual LockKeyStates lock_key_states() = 0;
};

}  // namespace morvane
