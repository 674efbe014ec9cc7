/*
 * Draws and runs a message box on an X connection of its own. run_message_box opens the
 * connection, or falls back to stderr, then builds a Box and runs it until it has an answer. Box
 * lays out the text lines and buttons in its constructor, creates and decorates the window, then
 * loops over X events: keys, clicks and the close protocol give answers, and Expose redraws. Each
 * draw paints the whole box into a Canvas of RGB values with the 8x16 font, maps it through
 * PixelFormat to the visual's pixel values, and puts it as one XImage.
 */
#include "app/message_box.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/screen.h"

namespace morvane::app {

namespace {

constexpr int glyph_width = 8, glyph_height = 16;
constexpr int margin = 16;
constexpr int button_width = 72, button_height = 24, button_gap = 12;
// The text area is never narrower than this, even for short text and one button.
constexpr int min_width = 200;

constexpr std::uint32_t face_colour = 0xC0C0C0, ink_colour = 0x000000;
constexpr std::uint32_t button_colour = 0xDCDCDC, edge_colour = 0x808080;

struct Button {
    const char* label;
    BoxAnswer answer;
    // Top-left corner in window pixels, set by the Box constructor.
    int x, y;
};

std::vector<std::string> split_lines(const std::string& text) {
    // Starts with one empty line, so empty text still gives one line and a trailing newline gives
    // an empty last line; carriage returns are dropped, so CRLF text splits like LF text.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

// The answer for each way of dismissing without a button: Escape, the window's close, cancellation
// and no display.
BoxAnswer cancel_answer(BoxType type) { return type == BoxType::ok ? BoxAnswer::ok : BoxAnswer::no; }

BoxAnswer answer_on_stderr(const std::string& text, const std::string& caption, BoxType type) {
    std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return cancel_answer(type);
}

// The whole box as 0xRRGGBB pixels.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height, face_colour) {}

    void fill(int x, int y, int w, int h, std::uint32_t colour) {
        // Clips the rectangle to the canvas, so text or frames partly outside are cut rather than
        // written out of range.
        for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
            for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) pixels_[std::size_t(j) * width_ + i] = colour;
    }
    // Four bands of the given thickness along the inside edges of the rectangle; the corners are
    // painted twice.
    void frame(int x, int y, int w, int h, int thickness, std::uint32_t colour) {
        fill(x, y, w, thickness, colour);
        fill(x, y + h - thickness, w, thickness, colour);
        fill(x, y, thickness, h, colour);
        fill(x + w - thickness, y, thickness, h, colour);
    }
    void text(int x, int y, const std::string& s, std::uint32_t colour) {
        for (std::size_t k = 0; k < s.size(); ++k) {
            const std::uint8_t* glyph = vga_font_8x16[static_cast<unsigned char>(s[k])];
            for (int row = 0; row < glyph_height; ++row)
                for (int col = 0; col < glyph_width; ++col)
                    if (glyph[row] & (0x80 >> col)) fill(x + int(k) * glyph_width + col, y + row, 1, 1, colour);
        }
    }
    std::uint32_t at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

private:
    int width_, height_;
    std::vector<std::uint32_t> pixels_;
};

// A colour of the canvas as a pixel value of the visual.
class PixelFormat {
public:
    PixelFormat(Display* display, Visual* visual) : visual_(visual) {
        true_colour_ = visual->c_class == TrueColor || visual->c_class == DirectColor;
        const int screen = DefaultScreen(display);
        black_ = BlackPixel(display, screen);
        white_ = WhitePixel(display, screen);
    }
    unsigned long pixel(std::uint32_t rgb) const {
        const unsigned r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        // Without a true- or direct-colour visual, each colour becomes black or white by the sum
        // of its channels: a sum of 384 or more is white.
        if (!true_colour_) return r + g + b >= 3 * 0x80 ? white_ : black_;
        return channel(r, visual_->red_mask) | channel(g, visual_->green_mask) | channel(b, visual_->blue_mask);
    }

private:
    static unsigned long channel(unsigned value, unsigned long mask) {
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long max = mask >> shift;
        // Scales 0..255 to 0..max with rounding: with a 5-bit mask (max 31), 200 gives (6200 +
        // 127) / 255 = 24.
        return ((value * max + 127) / 255) << shift;
    }
    Visual* visual_;
    bool true_colour_;
    unsigned long black_, white_;
};

class Box {
public:
    Box(Display* display, const std::string& text, const std::string& caption, BoxType type, unsigned long owner)
        : display_(display), lines_(split_lines(text)), type_(type) {
        int text_width = 0;
        for (const std::string& line : lines_) text_width = std::max(text_width, int(line.size()) * glyph_width);
        if (type == BoxType::yes_no)
            buttons_ = {{"Yes", BoxAnswer::yes, 0, 0}, {"No", BoxAnswer::no, 0, 0}};
        else
            buttons_ = {{"OK", BoxAnswer::ok, 0, 0}};
        // Two buttons take 2 * 72 + 12 = 156 pixels; one button takes 72.
        const int buttons_width = int(buttons_.size()) * button_width + (int(buttons_.size()) - 1) * button_gap;
        // A longest line of 30 characters is 240 pixels, so the box is 240 + 32 = 272 wide.
        width_ = std::max({text_width, buttons_width, min_width}) + 2 * margin;
        // Margins above the text, between the text and the buttons, and below the buttons.
        height_ = margin + int(lines_.size()) * glyph_height + margin + button_height + margin;
        // The buttons are centred as a group above the bottom margin.
        int x = (width_ - buttons_width) / 2;
        for (Button& b : buttons_) {
            b.x = x;
            b.y = height_ - margin - button_height;
            x += button_width + button_gap;
        }
        create_window(caption, owner);
    }

    ~Box() {
        if (image_ != nullptr) XDestroyImage(image_);
        XDestroyWindow(display_, window_);
        XFlush(display_);
    }

    // Runs until a button is chosen or `cancelled` holds.
    BoxAnswer run(const std::function<bool()>& cancelled) {
        const int fd = ConnectionNumber(display_);
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (std::optional<BoxAnswer> answer = handle(event)) return *answer;
            }
            // Checked only once the event queue is empty, so events already received are handled
            // before a cancel.
            if (cancelled()) return cancel_answer(type_);
            pollfd waiting{fd, POLLIN, 0};
            // Waits at most 50 ms for data on the connection, which bounds how long a cancel can
            // go unnoticed.
            poll(&waiting, 1, 50);
        }
    }

private:
    void create_window(const std::string& caption, unsigned long owner) {
        const int screen = DefaultScreen(display_);
        const Window root = RootWindow(display_, screen);
        int x = (DisplayWidth(display_, screen) - width_) / 2, y = (DisplayHeight(display_, screen) - height_) / 2;
        XWindowAttributes owner_attributes{};
        Window child = 0;
        // Centred on the owner when its attributes and coordinates can be read, kept off negative
        // screen coordinates; otherwise centred on the screen.
        if (owner != 0 && XGetWindowAttributes(display_, owner, &owner_attributes) != 0 &&
            XTranslateCoordinates(display_, owner, root, (owner_attributes.width - width_) / 2,
                                  (owner_attributes.height - height_) / 2, &x, &y, &child) != 0) {
            x = std::max(0, x);
            y = std::max(0, y);
        }
        XSetWindowAttributes attributes{};
        // The server fills the window with the face colour until the first Expose draw.
        attributes.background_pixel = PixelFormat(display_, DefaultVisual(display_, screen)).pixel(face_colour);
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
        window_ = XCreateWindow(display_, root, x, y, unsigned(width_), unsigned(height_), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);

        XStoreName(display_, window_, caption.c_str());
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
        const long pid = getpid();
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XClassHint class_hint{const_cast<char*>("morvane"), const_cast<char*>("Morvane")};
        XSetClassHint(display_, window_, &class_hint);
        XSizeHints size{};
        size.flags = PPosition | PMinSize | PMaxSize;
        size.x = x;
        size.y = y;
        // Equal minimum and maximum sizes ask the window manager not to resize the box, since the
        // layout is fixed.
        size.min_width = size.max_width = width_;
        size.min_height = size.max_height = height_;
        XSetWMNormalHints(display_, window_, &size);
        XWMHints wm{};
        wm.flags = InputHint;
        wm.input = True;
        XSetWMHints(display_, window_, &wm);
        delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        // With this protocol, a close from the window manager arrives as a ClientMessage, which
        // handle turns into a cancel, instead of the window being destroyed.
        XSetWMProtocols(display_, window_, &delete_window_, 1);
        Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
        // Marked transient and modal only when there is an owner, tying the box to the game window
        // for the window manager.
        if (owner != 0) {
            XSetTransientForHint(display_, window_, owner);
            Atom modal = XInternAtom(display_, "_NET_WM_STATE_MODAL", False);
            XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&modal), 1);
        }
        XMapRaised(display_, window_);
        XFlush(display_);
    }

    std::optional<BoxAnswer> handle(const XEvent& event) {
        switch (event.type) {
            case Expose:
                // Only the last event of an Expose series redraws, because draw repaints the whole
                // box.
                if (event.xexpose.count == 0) draw();
                break;
            case MapNotify:
                // Without a window manager nobody else gives the box the keys.
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                break;
            case KeyPress:
                return key(event.xkey);
            case ButtonPress:
                // Remembers the button under the press, or -1 if there is none.
                if (event.xbutton.button == Button1) pressed_ = button_at(event.xbutton.x, event.xbutton.y);
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed_ >= 0) {
                    const int released = button_at(event.xbutton.x, event.xbutton.y);
                    const int pressed = pressed_;
                    pressed_ = -1;
                    // A click counts only when the press and the release fall on the same button;
                    // a release elsewhere just clears the press.
                    if (released == pressed) return buttons_[std::size_t(released)].answer;
                }
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window_) return cancel_answer(type_);
                break;
            default:
                break;
        }
        return std::nullopt;
    }

    std::optional<BoxAnswer> key(XKeyEvent event) {
        // Index 0 takes the key's unshifted keysym, so Shift+Y and Caps Lock still give XK_y.
        const KeySym keysym = XLookupKeysym(&event, 0);
        switch (keysym) {
            case XK_y:
                if (type_ == BoxType::yes_no) return BoxAnswer::yes;
                break;
            case XK_n:
                if (type_ == BoxType::yes_no) return BoxAnswer::no;
                break;
            case XK_Return:
            case XK_KP_Enter:
                // Enter picks the focused button, which is Yes or OK unless Tab has moved the
                // focus.
                return buttons_[std::size_t(focus_)].answer;
            case XK_Escape:
                return cancel_answer(type_);
            case XK_Tab:
            case XK_ISO_Left_Tab:
                // Tab and Shift+Tab both move the focus forward, wrapping after the last button.
                focus_ = (focus_ + 1) % int(buttons_.size());
                draw();
                break;
            default:
                break;
        }
        return std::nullopt;
    }

    int button_at(int x, int y) const {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            if (x >= b.x && x < b.x + button_width && y >= b.y && y < b.y + button_height) return int(i);
        }
        return -1;
    }

    void draw() {
        // Each draw repaints the full box into a fresh canvas.
        Canvas canvas(width_, height_);
        for (std::size_t i = 0; i < lines_.size(); ++i) canvas.text(margin, margin + int(i) * glyph_height, lines_[i], ink_colour);
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const Button& b = buttons_[i];
            const bool focused = int(i) == focus_;
            canvas.fill(b.x, b.y, button_width, button_height, button_colour);
            canvas.frame(b.x, b.y, button_width, button_height, focused ? 2 : 1, focused ? ink_colour : edge_colour);
            const std::string label = b.label;
            // Label centred in its button: "No" is 16 pixels wide, so it starts 28 pixels in, with
            // the glyphs 4 pixels down.
            canvas.text(b.x + (button_width - int(label.size()) * glyph_width) / 2, b.y + (button_height - glyph_height) / 2,
                        label, ink_colour);
        }
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        // The image is made on the first draw and reused; its data is a zeroed buffer of
        // bytes_per_line times the height, freed along with the image.
        if (image_ == nullptr) {
            image_ = XCreateImage(display_, visual, unsigned(DefaultDepth(display_, screen)), ZPixmap, 0, nullptr,
                                  unsigned(width_), unsigned(height_), 32, 0);
            // With no image, or no memory for it, nothing is drawn; the next Expose or Tab tries
            // again.
            if (image_ == nullptr) return;
            image_->data = static_cast<char*>(std::calloc(std::size_t(image_->bytes_per_line) * height_, 1));
            if (image_->data == nullptr) {
                XDestroyImage(image_);
                image_ = nullptr;
                return;
            }
        }
        const PixelFormat format(display_, visual);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) XPutPixel(image_, x, y, format.pixel(canvas.at(x, y)));
        XPutImage(display_, window_, DefaultGC(display_, screen), image_, 0, 0, 0, 0, unsigned(width_), unsigned(height_));
        XFlush(display_);
    }

    Display* display_;
    std::vector<std::string> lines_;
    BoxType type_;
    std::vector<Button> buttons_;
    int width_ = 0, height_ = 0;
    Window window_ = 0;
    Atom delete_window_ = 0;
    XImage* image_ = nullptr;
    int focus_ = 0;     // Yes (or OK) first
    int pressed_ = -1;  // the button under a mouse press
};

}  // namespace

BoxAnswer run_message_box(const std::string& text, const std::string& caption, BoxType type, unsigned long owner,
                          const std::function<bool()>& cancelled) {
    // A connection of its own for each box, closed once the box is gone.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return answer_on_stderr(text, caption, type);
    BoxAnswer answer;
    {
        // The inner scope destroys the box window before its connection is closed.
        Box box(display, text, caption, type, owner);
        answer = box.run(cancelled);
    }
    XCloseDisplay(display);
    return answer;
}

}  // namespace morvane::app
