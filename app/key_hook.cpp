/*
 * Keeps a queue of Pause, Break and Ctrl+character presses, read on a second X connection that
 * watches the game window. read_events drains that connection into the bounded queue, sorting each
 * press by kind and dropping every other event. poll hands Pause and Break to the report callback
 * in order; a Ctrl press at the front holds the queue until it is claimed or ages out.
 * take_ctrl_press syncs, reports queued Pause and Break, and stops at the Ctrl press whose
 * delivered character matches. Until open succeeds, poll and take_ctrl_press do nothing.
 */
#include "app/key_hook.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>

#include "platform/keyboard.h"

namespace morvane::app {

namespace {

std::int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Milliseconds on the monotonic clock, so the age of a press ignores wall-clock changes; 2 s
    // and 500,000,000 ns give 2500.
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// A Ctrl press that FreeGLUT has not claimed by then never reached it.
constexpr std::int64_t unclaimed_ms = 500;
// The queue's bound: the 65th waiting press drops the oldest.
constexpr std::size_t max_waiting = 64;

}  // namespace

KeyHook::~KeyHook() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool KeyHook::open(unsigned long game_window) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    XSelectInput(display_, game_window, KeyPressMask | KeyReleaseMask);
    XFlush(display_);
    return true;
}

void KeyHook::read_events() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress) continue;
        XKeyEvent& key = event.xkey;
        const KeySym base = XLookupKeysym(&key, 0);
        char delivered[8];
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&key, delivered, sizeof delivered, &keysym, nullptr);
        Press press;
        press.seen_ms = now_ms();
        // Break is the Break keysym, either unshifted or as looked up, or Pause with Ctrl held;
        // Pause alone is kept apart from it.
        if (base == XK_Break || keysym == XK_Break || (base == XK_Pause && (key.state & ControlMask)))
            press.kind = Press::break_key;
        else if (base == XK_Pause)
            press.kind = Press::pause;
        else if ((key.state & ControlMask) && length > 0) {
            press.kind = Press::ctrl_character;
            press.delivered = static_cast<unsigned char>(delivered[0]);
            // The same key is looked up again with Ctrl cleared, giving the character it types
            // plainly; if that gives nothing, the Ctrl character is kept.
            XKeyEvent without_ctrl = key;
            without_ctrl.state &= ~static_cast<unsigned>(ControlMask);
            char plain[8];
            KeySym plain_keysym = NoSymbol;
            const int plain_length = XLookupString(&without_ctrl, plain, sizeof plain, &plain_keysym, nullptr);
            press.ctrl.plain = plain_length > 0 ? static_cast<unsigned char>(plain[0]) : press.delivered;
            press.ctrl.enter = plain_keysym == XK_Return || plain_keysym == XK_KP_Enter;
            press.ctrl.backspace = plain_keysym == XK_BackSpace;
        } else {
            continue;
        }
        if (presses_.size() == max_waiting) presses_.pop_front();
        presses_.push_back(press);
    }
}

void KeyHook::poll(const Report& report, bool sync) {
    if (display_ == nullptr) return;
    if (sync) XSync(display_, False);
    read_events();
    const std::int64_t now = now_ms();
    while (!presses_.empty()) {
        const Press& front = presses_.front();
        if (front.kind == Press::ctrl_character) {
            // Its character callback may still be on its way: keep the order.
            if (now - front.seen_ms < unclaimed_ms) break;
            presses_.pop_front();
            continue;
        }
        const int code = front.kind == Press::pause ? key_code::pause : key_code::break_key;
        presses_.pop_front();
        report(code);
    }
}

std::optional<CtrlPress> KeyHook::take_ctrl_press(unsigned char delivered, const Report& report) {
    if (display_ == nullptr) return std::nullopt;
    // FreeGLUT has the event, so the server has sent it to us too: one round
    // trip brings it in.
    XSync(display_, False);
    read_events();
    while (!presses_.empty()) {
        // Copied, because pop_front would leave a reference dangling; Ctrl presses with another
        // character are dropped here.
        const Press front = presses_.front();
        presses_.pop_front();
        if (front.kind == Press::pause)
            report(key_code::pause);
        else if (front.kind == Press::break_key)
            report(key_code::break_key);
        else if (front.delivered == delivered)
            return front.ctrl;
    }
    return std::nullopt;
}

}  // namespace morvane::app
