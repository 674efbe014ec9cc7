#!/usr/bin/env python3
"""Small X and image helpers for the end-to-end tests.

  xtool.py watch SECONDS            print the top-level windows created and
                                    resized ("create ID W H", "configure ID W H")
  xtool.py delete ID                send ID the window manager's WM_DELETE_WINDOW
  xtool.py text SHOT.xwd [CELL]     the text rows of a screenshot, read through
                                    the VGA font; CELL is "game" (8x14 cells on
                                    black from 0,0) or "box" (8x16 cells on the
                                    box's grey from 16,16)
  xtool.py row SHOT.xwd ROW TEXT [CELL]
                                    exit 0 when text row ROW (from 1) reads TEXT;
                                    a cell that no glyph explains (a figure drawn
                                    over it) may differ, up to a quarter of them
  xtool.py compare SHOT.xwd EXPECTED.ppm
                                    exit 0 when the pixels are equal
"""
import ctypes
import ctypes.util
import gzip
import select
import signal
import struct
import sys
import time

FONT = "/usr/share/consolefonts/default8x16.psf.gz"

# ---- X through ctypes -------------------------------------------------------

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XAnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window)]


class XCreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", Window), ("window", Window),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("override_redirect", ctypes.c_int)]


class XConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", Window), ("window", Window),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", Window), ("override_redirect", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xany", XAnyEvent), ("xcreatewindow", XCreateWindowEvent),
                ("xconfigure", XConfigureEvent), ("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


CREATE_NOTIFY, CONFIGURE_NOTIFY, CLIENT_MESSAGE = 16, 22, 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


def xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = Window
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, Window, ctypes.c_long]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XPending.argtypes = [ctypes.c_void_p]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    lib.XInternAtom.restype = Atom
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def open_display(lib):
    display = lib.XOpenDisplay(None)
    if not display:
        sys.exit("xtool: cannot open the display")
    return display


def watch(seconds):
    lib = xlib()
    display = open_display(lib)
    root = lib.XDefaultRootWindow(display)
    lib.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    lib.XSync(display, 0)
    print("ready", flush=True)
    fd = lib.XConnectionNumber(display)
    end = time.monotonic() + seconds
    event = XEvent()
    while time.monotonic() < end:
        while lib.XPending(display):
            lib.XNextEvent(display, ctypes.byref(event))
            if event.type == CREATE_NOTIFY:
                e = event.xcreatewindow
                print("create %d %d %d" % (e.window, e.width, e.height), flush=True)
            elif event.type == CONFIGURE_NOTIFY:
                e = event.xconfigure
                print("configure %d %d %d" % (e.window, e.width, e.height), flush=True)
        select.select([fd], [], [], 0.1)


def delete(window):
    lib = xlib()
    display = open_display(lib)
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = lib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.l[0] = lib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.l[1] = 0  # CurrentTime
    if not lib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
        sys.exit("xtool: XSendEvent failed")
    lib.XSync(display, 0)
    lib.XCloseDisplay(display)

# ---- Images -----------------------------------------------------------------


def read_xwd(path):
    """(width, height, rows): each row the bytes R, G, B of every pixel."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    # xwd may write the depth as the bits per pixel; the line length tells.
    if bits_per_pixel not in (24, 32) or bytes_per_line < 4 * width or masks != (0xFF0000, 0xFF00, 0xFF):
        sys.exit("xtool: only xwd images of 4 bytes a pixel in RGB order are read")
    red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    offset = header_size + ncolors * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line:offset + y * bytes_per_line + 4 * width]
        rgb = bytearray(3 * width)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[red::4], line[green::4], line[blue::4]
        rows.append(bytes(rgb))
    return width, height, rows


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6" or parts[3] != b"255":
        sys.exit("xtool: not a binary 8-bit PPM")
    width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def font():
    raw = gzip.open(FONT).read()
    if raw[0:2] != b"\x36\x04" or raw[3] != 16:
        sys.exit("xtool: unexpected font file")
    return [raw[4 + 16 * c:4 + 16 * (c + 1)] for c in range(256)]


def ink_row(rgb, background):
    """One byte a pixel: 1 where the pixel is not the background colour."""
    pixels = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
    return bytes(map(background.__ne__, pixels))


def text_rows(path, cell, only_row=None):
    width, height, rows = read_xwd(path)
    glyphs = font()
    if cell == "game":
        cell_h, first_row, x0, y0 = 14, 1, 0, 0
        background = b"\0\0\0"  # the game never changes its background colour
    else:
        cell_h, first_row, x0, y0 = 16, 0, 16, 16
        background = rows[0][0:3]

    def printable(code):
        return 32 <= code < 127

    patterns = {}  # a printable code wins over a look-alike; the blank is 0x20
    for code in range(256):
        key = b"".join(bytes((g >> (7 - i)) & 1 for i in range(8)) for g in glyphs[code][first_row:first_row + cell_h])
        if key not in patterns or code == 0x20 or (printable(code) and not printable(patterns[key])):
            if patterns.get(key) != 0x20:
                patterns[key] = code
    lines = []
    for number, top in enumerate(range(y0, height - cell_h + 1, cell_h), start=1):
        if only_row is not None and number != only_row:
            lines.append("")
            continue
        ink = [ink_row(rows[top + j], background) for j in range(cell_h)]
        line = ""
        for left in range(x0, width - 8 + 1, 8):
            code = patterns.get(b"".join(r[left:left + 8] for r in ink))
            line += chr(code) if code is not None and printable(code) else "?"
        lines.append(line.rstrip())
    return lines


def row_matches(path, row, expected, cell):
    lines = text_rows(path, cell, row)
    if row < 1 or row > len(lines):
        return False
    shown = lines[row - 1].ljust(len(expected))
    unknown = 0
    for want, got in zip(expected.ljust(len(shown)), shown):
        if got == "?":
            unknown += 1
        elif got != want:
            return False
    return unknown * 4 <= max(1, len(expected.strip()))


def compare(shot, expected):
    w1, h1, a = read_xwd(shot)
    w2, h2, b = read_ppm(expected)
    if (w1, h1) != (w2, h2):
        print("size %dx%d, expected %dx%d" % (w1, h1, w2, h2))
        return 1
    wrong = [(x, y) for y in range(h1) if a[y] != b[y] for x in range(w1) if a[y][3 * x:3 * x + 3] != b[y][3 * x:3 * x + 3]]
    if wrong:
        x, y = wrong[0]
        print("%d pixels differ; first at %d,%d: %s, expected %s"
              % (len(wrong), x, y, a[y][3 * x:3 * x + 3].hex(), b[y][3 * x:3 * x + 3].hex()))
        return 1
    return 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "watch":
        watch(float(argv[1]))
    elif len(argv) == 2 and argv[0] == "delete":
        delete(int(argv[1], 0))
    elif len(argv) in (2, 3) and argv[0] == "text":
        print("\n".join(text_rows(argv[1], argv[2] if len(argv) == 3 else "game")))
    elif len(argv) in (4, 5) and argv[0] == "row":
        return 0 if row_matches(argv[1], int(argv[2]), argv[3], argv[4] if len(argv) == 5 else "game") else 1
    elif len(argv) == 3 and argv[0] == "compare":
        return compare(argv[1], argv[2])
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main(sys.argv[1:]))
