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
    // the error dialog take effect here. Does not return at a stop or after
    // No in the dialog: the thread halts.
    void check_events(int step);
    // Game thread, after every action: whether the event check is due.
    bool event_flag_set() const { return control.event_flag.load(std::memory_order_relaxed) != 0; }
    // Game thread, first thing of its screen, key, file, clock and tune
    // operations: while an error waits for its dialog, they do nothing and
    // tests count as true. fit_on_line does not ask (Game::print skips it),
    // nor does the end (end_program, close_all_files), which closes every
    // file even then.
    bool error_pending() const { return control.pending_error.load(std::memory_order_relaxed) != 0; }
    // Game thread (the line input and its step): set once the shutdown has begun.
    bool stop_flag_set() const { return control.stop_flag.load() != 0; }

    // Any thread: a critical number shows its box and exits at once;
    // otherwise the first error waits to be reported.
    void raise_error(int number);

    // Game thread: the Yes/No dialog for the pending error at this step.
    void report_error(int step);

    // Game thread: never returns to game code.
    [[noreturn]] void halt_game_thread();

    // Game thread (steps 803 and 811): the "Press any key to continue"
    // prompt. Keys pressed until the window has drawn it are dropped; the
    // next one ends the program.
    [[noreturn]] void end_program();

    // Game thread's entry: runs the body (game_main) until it halts, then
    // ORs 1 into exit_bits and sleeps for ever (a halted thread).
    [[noreturn]] void game_thread_entry(const std::function<void()>& body);

    // Main thread, first thing of on_key_press: Break, Alt+F4, Pause,
    // Ctrl+Num Lock, the key that ends a pause, Alt+Enter. True when the key
    // was taken here and goes no further.
    bool handle_control_key(int code);

    // The window's close button and the end of its event loop (main), and
    // display_lost (any thread): the housekeeping thread shuts down.
    void request_close() { control.close_requested.fetch_or(1); }

    // Any thread, from the handler of a lost X connection (or a lost
    // window): the program ends as on a close. Never returns to the caller,
    // which can be deep inside the X library. On the housekeeping thread the
    // shutdown runs here; on the game thread (a message box's connection)
    // the thread halts here; any other thread waits for the shutdown.
    [[noreturn]] void display_lost();

    // Any thread (a waiting message box, each time it polls): true once a
    // close (request_close), an ending key or answer asked for the shutdown,
    // or it runs; the caller then stops waiting.
    bool stop_requested() const;

    // Program entry starts these on threads of their own: the timer waits
    // for the stop; the housekeeping pass builds frames, plays the tune
    // stream, syncs the lock keys and runs the shutdown, which ends the
    // process.
    void timer_thread_main();
    [[noreturn]] void housekeeping_thread_main();

    // Tests see the step number of every event check while this is set: the
    // event flag is kept set so that every check reaches check_events.
    void observe_event_checks(std::function<void(int)> observer);

    // ---- Screen and text (screen.cpp) ----
    // Game thread, apart from make_text_screen. The page is the game
    // thread's; the frame builder only copies it under page_lock.

    // Start-up, before the threads: the 80 x 25 text screen of 8 x 16 cells.
    void make_text_screen();
    // Step 1: mode 9's empty 640 x 350 page replaces the page while the frame
    // builder waits; the window follows its size. Any other mode raises 5.
    void set_screen_mode(int mode);
    // The page in the background colour, the text cursor at the view's top
    // left and the graphics cursor in the middle.
    void clear_screen();
    // The colour of the text that follows, 0 to 15; any other raises 5.
    void set_color(std::int64_t foreground);
    // The text cursor to a row of the view (or the last row) and a column;
    // anywhere else raises 5 and leaves it.
    void locate_cursor(std::int64_t row, std::int64_t column);
    // Before each item of a print: a line end first when the item would run
    // past the right edge of a row it does not start.
    void fit_on_line(const Text& item);
    // The text at the cursor, control bytes included, wrapping at column 80
    // and scrolling the view; `newline` ends the line.
    void print_text(const Text& text, bool newline);
    // Any thread: how a print shows a number (" 5", "-2.5", " 1E+07").
    static Text number_to_text(float x);

    // ---- Lines (lines.cpp) ----

    // Game thread: a solid line between the rounded ends, clipped to the
    // page; the graphics cursor ends on the second. On the text screen it
    // raises 5.
    void draw_line(float x1, float y1, float x2, float y2, int colour);

    // ---- Frames (frame.cpp) ----

    // Housekeeping thread: the page through its palette into a new latest
    // frame, unless page and palette are those the latest was built from.
    void build_frame();
    // Main thread, each redraw: copies the latest frame into the window's own
    // `into` (reusing its storage) only when it is newer by serial; false and
    // no copy when the window already has it.
    bool take_frame_if_newer(Frame& into);
    // Main thread, after each redraw that showed a frame: the page_copy of
    // the frame now on the screen.
    void frame_drawn(std::uint64_t page_copy);
    // Tests and tools: a copy of the latest frame.
    Frame latest_frame();

    // ---- Keyboard and line input (keyboard.cpp, line_input.cpp) ----

    // Main thread (the window's key callbacks, and start-up for the held
    // modifiers): the control keys, then modifier and lock state, then at
    // most one key into the ring; a full ring drops it.
    void on_key_press(int code);
    // Main thread, in place of on_key_press while a message box waits: a
    // modifier or lock key only has its state recorded (so Ctrl+Num Lock
    // does not pause), Break and Alt+F4 end the program, and every other
    // key is dropped.
    void on_key_press_while_box_shown(int code);
    // Main thread: a released Shift, Ctrl or Alt stops counting as held;
    // other codes are ignored.
    void on_key_release(int code);
    // Main thread (the window's key callbacks): whether the modifier `code`
    // (Shift, Ctrl or Alt) counts as held; false for any other code.
    bool modifier_held(int code) const;
    // Housekeeping pass and start-up: the lock states as the host has them.
    void sync_lock_keys();
    // Game thread, each poll: the next key string, or "" when none waits or
    // an error is pending. Yields once; never waits.
    Text read_key();
    // Game thread (steps 18 and 26): the line editor, until Enter or a stop;
    // the variable then holds the value of the last accepted text.
    void input_line(Text& variable);
    // Start-up, before the game thread: no key waits.
    void empty_keyboard_ring();

    // ---- Binary files (files.cpp) ----
    // Game thread. A failure raises its error; a pending error skips them.

    // The file `name` (created when missing, never truncated) under
    // `number`, for reading and writing where the system allows.
    void open_file(const Text& name, std::int64_t number);
    // The view's bytes from the 1-based byte `position` on; past the end
    // of the file they are zeros.
    void get_bytes(std::int64_t number, std::int64_t position, ByteView view);
    // The view's bytes at `position`, in one write.
    void put_bytes(std::int64_t number, std::int64_t position, ByteView view);
    // Frees the number; one that is not open is passed over.
    void close_file(std::int64_t number);
    // end_program and the shutdown, once the game thread has halted: every
    // file, even while an error is pending.
    void close_all_files();
    // Any thread: a Number as a file position, nearest with ties to even;
    // NaN and huge values give the lowest integer, a bad record number.
    static std::int64_t round_to_integer(float x);

    // ---- Clock and random numbers (clock.cpp) ----

    // Start-up, before the game thread: the time of day at the next turn of
    // the wall-clock second, against which elapsed time then counts.
    void start_clock();
    // Any thread: milliseconds since the process started.
    std::int64_t elapsed_ms();
    // Game thread, the reseed of every draw: the time of day in seconds, in
    // steps of the PC clock's 18.2 ticks a second; 0 while an error is pending.
    float seconds_since_midnight();
    // Game thread: the generator takes bits of x, keeping its low byte.
    void seed_random(double x);
    // Game thread: the generator's next value, in [0, 1).
    float random_unit();
    // Any thread: floor, as a float.
    static float floor_single(float x);

    // ---- Tune player (tune.cpp) ----

    // Game thread (victory): renders the whole tune into the tune stream and,
    // in the foreground mode, waits until a little before it ends, with
    // event checks. A malformed text raises 5.
    void play_music(const Text& text);
    // Housekeeping pass: the tune stream's blocks to the OpenAL source.
    void audio_output_step();
    // Shutdown: the current OpenAL context and device.
    void close_audio();

    // ---- State ----
    // The platform's own; tests read it. The game and the window use the
    // operations above.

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

    // Program control (control.cpp): a halted game thread's rest, and the
    // shutdown on the housekeeping thread, which ends the process.
    [[noreturn]] void rest_as_halted();
    [[noreturn]] void shut_down();
    // end_program: reads and drops keys until the window has drawn a frame
    // of the page as it stands now; at most 200 ms, for a window that draws
    // nothing, and not at all for a host whose window has never drawn.
    void drop_keys_until_page_shown();

    // Key-press path (control.cpp, keyboard.cpp): Break or Alt+F4; and a
    // modifier's or lock's new state, true when `code` was one.
    bool ends_the_program(int code) const;
    bool record_key_state(int code);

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
