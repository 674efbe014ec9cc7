#pragma once
// The platform operations that the game calls, on one object that owns all
// platform state. Two Platform objects never see each other.
//
// Threads: "game" is the thread that runs game_main; "main" runs the window;
// "housekeeping" builds frames, plays audio and shuts the program down.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/control.h"
#include "platform/files.h"
#include "platform/frame.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace morvane {

struct TuneState;

class Platform {
public:
    explicit Platform(Host& host);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // ---- Program control (control.cpp) ----

    // Game thread, after an action when event_flag is set: pause, stop and
    // the error dialog take effect here. May not return (a stop).
    void check_events(int step);
    bool event_flag_set() const { return control.event_flag.load(std::memory_order_relaxed) != 0; }
    bool error_pending() const { return control.pending_error.load(std::memory_order_relaxed) != 0; }

    // Any thread: a critical number shows its box and exits at once;
    // otherwise the first error waits to be reported.
    void raise_error(int number);

    // Game thread: the Yes/No dialog for the pending error at this step.
    void report_error(int step);

    // Game thread: never returns to game code.
    [[noreturn]] void halt_game_thread();

    // Game thread (steps 803 and 811): the "Press any key to continue" prompt.
    [[noreturn]] void end_program();

    // Game thread's entry: runs the body (game_main) until it halts, then
    // ORs 1 into exit_bits and sleeps for ever (a halted thread).
    [[noreturn]] void game_thread_entry(const std::function<void()>& body);

    // Main thread, first thing of on_key_press: Break, Alt+F4, Pause,
    // Ctrl+Num Lock, the key that ends a pause, Alt+Enter. True when the key
    // was taken here and goes no further.
    bool handle_control_key(int code);

    // Main thread: the window's close button.
    void request_close() { control.close_requested.fetch_or(1); }

    // Any thread (a waiting message box, each time it polls): true once the
    // close button, an ending key or answer asked for the shutdown, or it
    // runs; the caller then stops waiting.
    bool stop_requested() const;

    // Thread bodies (program entry starts them).
    void timer_thread_main();
    [[noreturn]] void housekeeping_thread_main();

    // Tests see the step number of every event check while this is set: the
    // event flag is kept set so that every check reaches check_events.
    void observe_event_checks(std::function<void(int)> observer);

    // ---- Screen and text (screen.cpp) ----

    void make_text_screen();  // start-up: the 80 x 25 text screen, before the game thread
    void set_screen_mode(int mode);
    void clear_screen();
    void set_color(std::int64_t foreground);
    void locate_cursor(std::int64_t row, std::int64_t column);
    void fit_on_line(const Text& item);
    void print_text(const Text& text, bool newline);
    static Text number_to_text(float x);

    // ---- Lines (lines.cpp) ----

    void draw_line(float x1, float y1, float x2, float y2, int colour);

    // ---- Frames (frame.cpp) ----

    // Housekeeping thread: the page through its palette into the latest frame.
    void build_frame();
    // Main thread, each redraw: copies the latest frame into the window's own
    // `into` (reusing its storage) only when it is newer by serial; false and
    // no copy when the window already has it.
    bool take_frame_if_newer(Frame& into);
    // Tests and tools: a copy of the latest frame.
    Frame latest_frame();

    // ---- Keyboard and line input (keyboard.cpp, line_input.cpp) ----

    void on_key_press(int code);    // main thread (and the lock-key sync)
    void on_key_release(int code);  // modifier and lock codes only
    // Main thread (the window's key callbacks): whether the modifier `code`
    // (Shift, Ctrl or Alt) counts as held; false for any other code.
    bool modifier_held(int code) const;
    void sync_lock_keys();          // housekeeping: lock states from the host
    Text read_key();                // game thread; never waits
    void input_line(Text& variable);  // game thread; one text variable, newline flag set
    void empty_keyboard_ring();

    // ---- Binary files (files.cpp) ----

    void open_file(const Text& name, std::int64_t number);
    void get_bytes(std::int64_t number, std::int64_t position, ByteView view);
    void put_bytes(std::int64_t number, std::int64_t position, ByteView view);
    void close_file(std::int64_t number);
    void close_all_files();
    static std::int64_t round_to_integer(float x);

    // ---- Clock and random numbers (clock.cpp) ----

    void start_clock();
    std::int64_t elapsed_ms();
    float seconds_since_midnight();
    void seed_random(double x);
    float random_unit();
    static float floor_single(float x);

    // ---- Tune player (tune.cpp) ----

    void play_music(const Text& text);
    void audio_output_step();  // housekeeping thread
    void close_audio();        // shutdown: the current OpenAL context and device

    // ---- State ----

    Host& host;
    ControlWords control;
    ScreenPage screen_page;
    std::mutex page_lock;  // held by page writers and by build_frame's copy
    FrameExchange frame;
    KeyboardRing keyboard_ring;
    KeyModifiers modifiers;
    FileNumberTable file_number_table;
    ClockState clock;
    std::unique_ptr<TuneState> tune;
    std::function<void(int)> event_check_observer;

private:
    class LineEditor;  // one call of input_line (line_input.cpp)

    // Screen helpers (screen.cpp), for the text output, the line editor and
    // the end-of-program prompt.
    void draw_char(std::uint8_t byte);
    void new_line();
    TextCursor text_cursor() const;
    void put_text_cursor(const TextCursor& cursor);
    void swap_page_pixels(std::vector<std::uint8_t>& pixels);  // under the page lock
    void xor_text_cell(int row, int column, int colour);
    void narrow_view_to_last_row();  // the view becomes the last row alone, the cursor at its start
};

}  // namespace morvane
