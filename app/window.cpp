#include "app/window.h"

#include <GL/glew.h>
// glew.h first: it must come before any other GL header.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/key_hook.h"
#include "app/linux_host.h"
#include "app/message_box.h"
#include "platform/platform.h"

namespace morvane::app {

// special_key_code takes FreeGLUT's key numbers.
static_assert(special_key::f1 == GLUT_KEY_F1 && special_key::f10 == GLUT_KEY_F10 && special_key::f11 == GLUT_KEY_F11 &&
              special_key::f12 == GLUT_KEY_F12 && special_key::left == GLUT_KEY_LEFT && special_key::up == GLUT_KEY_UP &&
              special_key::right == GLUT_KEY_RIGHT && special_key::down == GLUT_KEY_DOWN &&
              special_key::page_up == GLUT_KEY_PAGE_UP && special_key::page_down == GLUT_KEY_PAGE_DOWN &&
              special_key::home == GLUT_KEY_HOME && special_key::end == GLUT_KEY_END &&
              special_key::insert == GLUT_KEY_INSERT && special_key::num_lock == GLUT_KEY_NUM_LOCK &&
              special_key::delete_key == GLUT_KEY_DELETE && special_key::shift_left == GLUT_KEY_SHIFT_L &&
              special_key::shift_right == GLUT_KEY_SHIFT_R && special_key::ctrl_left == GLUT_KEY_CTRL_L &&
              special_key::ctrl_right == GLUT_KEY_CTRL_R && special_key::alt_left == GLUT_KEY_ALT_L &&
              special_key::alt_right == GLUT_KEY_ALT_R);

namespace {

// Everything the callbacks share; FreeGLUT callbacks carry no user data.
// Main thread only.
struct WindowState {
    Platform* platform = nullptr;
    LinuxHost* host = nullptr;
    KeyHook hook;

    GLuint texture = 0;
    int texture_width = 0, texture_height = 0;
    Frame frame;  // the latest frame taken
    int frame_width = 0, frame_height = 0;  // of the frame on the texture
    std::uint64_t frame_page_copy = 0;      // likewise

    bool window_closed = false;
    bool full_screen = false;
    int asked_width = 0, asked_height = 0;
    std::int64_t asked_at_ms = -1'000'000;
};

WindowState* state = nullptr;

// The program that a FreeGLUT error or a lost X connection ends, published
// once the window exists. The X handler runs on whichever thread's
// connection fails, so this is all it reads.
std::atomic<Platform*> running_program{nullptr};

// Before the window exists a failure is the failed start-up.
Platform& running_or_failed_start() {
    Platform* running = running_program.load();
    if (running == nullptr) {
        std::fflush(nullptr);
        _exit(1);
    }
    return *running;
}

// While a message box waits no key reaches the game, except the ones that
// end the program, so that they can still close the box; what is held or
// locked stays known (Alt for Alt+F4).
void press(int code) {
    if (state->host->box_shown())
        state->platform->on_key_press_while_box_shown(code);
    else
        state->platform->on_key_press(code);
}

// A modifier released while another window had the keys (Alt+Tab to
// another program) never sends us its release: the state of each press
// corrects it, or every later key would count as held with Alt.
void release_stale_modifiers(int held) {
    Platform& platform = *state->platform;
    if (!(held & GLUT_ACTIVE_SHIFT) && platform.modifier_held(key_code::shift)) platform.on_key_release(key_code::shift);
    if (!(held & GLUT_ACTIVE_CTRL) && platform.modifier_held(key_code::ctrl)) platform.on_key_release(key_code::ctrl);
    if (!(held & GLUT_ACTIVE_ALT) && platform.modifier_held(key_code::alt)) platform.on_key_release(key_code::alt);
}

void keyboard_callback(unsigned char character, int, int) {
    const int modifiers = glutGetModifiers();
    release_stale_modifiers(modifiers);
    const bool ctrl = (modifiers & GLUT_ACTIVE_CTRL) != 0;
    int produced = character;
    if (ctrl) {
        // X folds several Ctrl keys into one character: ask the hook which
        // key this was and take what a PC keyboard gives for it.
        if (std::optional<CtrlPress> key = state->hook.take_ctrl_press(character, press))
            produced = ctrl_character(key->plain, key->enter, key->backspace);
    } else {
        state->hook.poll(press, true);
    }
    press(character_code(produced, ctrl, (modifiers & GLUT_ACTIVE_SHIFT) != 0));
}

void keyboard_up_callback(unsigned char, int, int) {
    // Releases of character keys never reach the game.
}

void special_callback(int key, int, int) {
    release_stale_modifiers(glutGetModifiers());
    state->hook.poll(press, true);
    if (const int code = special_key_code(key)) press(code);
}

void special_up_callback(int key, int, int) {
    const int code = special_key_code(key);
    if (is_modifier_key(code)) state->platform->on_key_release(code);
}

void mouse_callback(int, int, int, int) {}
void motion_callback(int, int) {}
void wheel_callback(int, int, int, int) {}

void reshape_callback(int width, int height) { glViewport(0, 0, width, height); }

void close_callback() {
    // FreeGLUT destroys the window once this returns, while the housekeeping
    // thread still runs the shutdown; a redraw timer due in the same pass of
    // its loop must then call nothing that needs the window.
    state->window_closed = true;
    state->platform->request_close();
}

void apply_host_requests() {
    for (int toggles = state->host->take_full_screen_toggles(); toggles > 0; --toggles) {
        glutFullScreenToggle();
        state->full_screen = !state->full_screen;
    }
    if (const std::uint64_t size = state->host->take_size_request()) {
        const int width = static_cast<int>(size >> 32), height = static_cast<int>(size & 0xFFFFFFFFu);
        if (!state->full_screen) {
            glutReshapeWindow(width, height);
            state->asked_width = width;
            state->asked_height = height;
            state->asked_at_ms = state->host->elapsed_ms();
        }
    }
}

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

void upload(const Frame& frame) {
    if (state->texture == 0) glGenTextures(1, &state->texture);
    glBindTexture(GL_TEXTURE_2D, state->texture);
    if (frame.width > state->texture_width || frame.height > state->texture_height) {
        // The frame's own size where the driver takes any size, else the
        // next powers of two, which plain OpenGL 1.1 takes.
        const bool any_size = GLEW_VERSION_2_0 || GLEW_ARB_texture_non_power_of_two;
        state->texture_width = any_size ? frame.width : power_of_two_at_least(frame.width);
        state->texture_height = any_size ? frame.height : power_of_two_at_least(frame.height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, state->texture_width, state->texture_height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    frame.pixels.data());
    state->frame_width = frame.width;
    state->frame_height = frame.height;
    state->frame_page_copy = frame.page_copy;
}

// The window takes the size of the page; a size the window manager refuses
// is asked for again only now and then.
void follow_frame_size() {
    if (state->full_screen || state->frame_width == 0) return;
    const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    if (width == state->frame_width && height == state->frame_height) return;
    const std::int64_t now = state->host->elapsed_ms();
    const bool new_size = state->asked_width != state->frame_width || state->asked_height != state->frame_height;
    if (!new_size && now - state->asked_at_ms < 1000) return;
    glutReshapeWindow(state->frame_width, state->frame_height);
    state->asked_width = state->frame_width;
    state->asked_height = state->frame_height;
    state->asked_at_ms = now;
}

void display_callback() {
    apply_host_requests();
    Frame& frame = state->frame;
    if (state->platform->take_frame_if_newer(frame) && frame.width > 0 && frame.height > 0 &&
        frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height)
        upload(frame);
    follow_frame_size();

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (state->frame_width > 0) {
        const float u = float(state->frame_width) / float(state->texture_width);
        const float v = float(state->frame_height) / float(state->texture_height);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, state->texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, 1);
        glTexCoord2f(u, 0);
        glVertex2f(1, 1);
        glTexCoord2f(u, v);
        glVertex2f(1, -1);
        glTexCoord2f(0, v);
        glVertex2f(-1, -1);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    glutSwapBuffers();
    if (state->frame_width > 0) state->platform->frame_drawn(state->frame_page_copy);
}

void frame_timer_callback(int) {
    if (state->window_closed) return;
    glutPostRedisplay();
    state->hook.poll(press);
    state->host->sleep_ms(4);
    glutTimerFunc(1000 / 60 - 4, frame_timer_callback, 0);
}

// FreeGLUT would exit(1) on its own errors. Before the window exists that is
// the failed start-up; afterwards the window is lost, which ends the
// program as its close does.
void glut_error(const char* format, va_list arguments) {
    std::fputs("freeglut: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    running_or_failed_start().display_lost();
}

int quiet_x_error(Display* display, XErrorEvent* error) {
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
    return 0;
}

// A lost X connection: the window is gone, so the program ends as on a
// close. Xlib ends the process itself if this returns.
int lost_x_connection(Display*) { running_or_failed_start().display_lost(); }

}  // namespace

void run_window(int argc, char** argv, Platform& platform, LinuxHost& host) {
    state = new WindowState{};
    state->platform = &platform;
    state->host = &host;
    XSetErrorHandler(quiet_x_error);
    XSetIOErrorHandler(lost_x_connection);
    glutInitErrorFunc(glut_error);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 400);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) host.exit_process(1);
    glutCreateWindow("Untitled");
    running_program.store(&platform);
    const GLXDrawable window = glXGetCurrentDrawable();
    host.set_game_window(window);

    const GLenum glew = glewInit();
    if (glew != GLEW_OK)
        run_message_box(reinterpret_cast<const char*>(glewGetErrorString(glew)), "Alert", BoxType::ok, 0,
                        [] { return false; });

    glutDisplayFunc(display_callback);
    glutTimerFunc(8, frame_timer_callback, 0);
    glutKeyboardFunc(keyboard_callback);
    glutKeyboardUpFunc(keyboard_up_callback);
    glutSpecialFunc(special_callback);
    glutSpecialUpFunc(special_up_callback);
    glutMouseFunc(mouse_callback);
    glutMotionFunc(motion_callback);
    glutPassiveMotionFunc(motion_callback);
    glutMouseWheelFunc(wheel_callback);
    glutReshapeFunc(reshape_callback);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutWMCloseFunc(close_callback);
    state->hook.open(window);

    glutMainLoop();
    // Not reached while the window lives; if the loop ever ends, the
    // program ends as on a close.
    platform.request_close();
    for (;;) host.sleep_ms(1000);
}

}  // namespace morvane::app
