// main, the program's entry: the audio output, the program's folder, the
// platform's start-up state, the three threads, and then the window on this
// thread.
#include <X11/Xlib.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <string>
#include <thread>

#include "app/audio_device.h"
#include "app/linux_host.h"
#include "app/window.h"
#include "game/game.h"
#include "platform/platform.h"

namespace {

using namespace morvane;

// A save file named without a folder lies beside the program.
void enter_program_folder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t cut = folder.rfind('/');
    if (cut == std::string::npos) return;
    folder.erase(cut);
    if (folder.empty()) folder = "/";
    if (chdir(folder.c_str()) != 0) {
        // The program still runs; a save file then lies in the folder it was started from.
    }
}

void take_key_states(Platform& platform, app::LinuxHost& host) {
    platform.sync_lock_keys();
    const app::HeldModifiers held = host.held_modifiers();
    if (held.shift) platform.on_key_press(key_code::shift);
    if (held.ctrl) platform.on_key_press(key_code::ctrl);
    if (held.alt) platform.on_key_press(key_code::alt);
}

}  // namespace

int main(int argc, char** argv) {
    // The main, game and housekeeping threads talk to the X server, each on
    // connections of its own.
    XInitThreads();
    // A write that meets an X server just gone must fail and reach the
    // lost-connection handler, not end the process by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Never freed: the process ends by an exit from some thread while the
    // others still use these.
    auto* host = new app::LinuxHost();

    switch (app::open_audio_output()) {
        case app::AudioOpen::no_device: host->exit_process(111);
        case app::AudioOpen::no_context: host->exit_process(222);
        case app::AudioOpen::ok: break;
    }
    enter_program_folder();

    auto* platform = new Platform(*host);
    auto* state = new GameState();
    host->close_boxes_when([platform] { return platform->stop_requested(); });
    platform->start_clock();
    take_key_states(*platform, *host);
    platform->empty_keyboard_ring();
    platform->make_text_screen();

    std::thread([platform, state] { platform->game_thread_entry([platform, state] { game_main(*platform, *state); }); })
        .detach();
    std::thread([platform] { platform->timer_thread_main(); }).detach();
    std::thread([platform] { platform->housekeeping_thread_main(); }).detach();

    app::run_window(argc, argv, *platform, *host);
}
