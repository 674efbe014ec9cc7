// Solid lines on the screen page: the end points rounded, clipped to the
// page's clip rectangle, and stepped one pixel at a time along the longer axis.
#include "platform/platform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace morvane {

namespace {

struct Point {
    std::int64_t x, y;
};

struct ClipRect {
    std::int64_t left, top, right, bottom;
    bool inside(Point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// Nearest, ties to even, into a 32-bit integer. Values beyond that range
// saturate (a converted overflow would be undefined).
std::int64_t round_end(float v) {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    const double r = std::nearbyint(static_cast<double>(v));
    return static_cast<std::int64_t>(r < low ? low : r > high ? high : r);
}

// A slope whose zero divisor gives an infinity of the numerator's sign.
double slope(std::int64_t numerator, std::int64_t divisor) {
    if (divisor != 0) return static_cast<double>(numerator) / static_cast<double>(divisor);
    if (numerator == 0) return 0.0;
    return numerator > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

// The clip's round(v): to a float first, then nearest, ties to even. Only
// called on values already inside the rectangle's range.
std::int64_t round_clip(double v) { return static_cast<std::int64_t>(std::nearbyint(static_cast<float>(v))); }

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// Moves `p` onto the rectangle's edge towards `other`; false when no edge
// fits. The tests and their order are part of the result for slanted lines.
bool move_onto_edge(Point& p, Point other, const ClipRect& r) {
    const double sx = slope(other.x - p.x, magnitude(other.y - p.y));
    const double sy = slope(other.y - p.y, magnitude(other.x - p.x));
    const double left = static_cast<double>(r.left), right = static_cast<double>(r.right);
    const double top = static_cast<double>(r.top), bottom = static_cast<double>(r.bottom);
    const double px = static_cast<double>(p.x), py = static_cast<double>(p.y);
    if (p.x > r.right && sx < 0) {
        const double y = py + (px - right) * sy;
        if (y >= top && y <= bottom) {
            p = {r.right, round_clip(y)};
            return true;
        }
    }
    if (p.x < r.left && sx > 0) {
        const double y = py + (left - px) * sy;
        if (y >= top && y <= bottom) {
            p = {r.left, round_clip(y)};
            return true;
        }
    }
    if (p.y < r.top && sy > 0) {
        const double x = px + (top - py) * sx;
        if (x >= left && x <= right) {
            p = {round_clip(x), r.top};
            return true;
        }
    }
    if (p.y > r.bottom && sy < 0) {
        const double x = px + (py - bottom) * sx;
        if (x >= left && x <= right) {
            p = {round_clip(x), r.bottom};
            return true;
        }
    }
    return false;
}

bool clip_line(Point& a, Point& b, const ClipRect& r) {
    if (r.inside(a)) {
        if (a.x == b.x && a.y == b.y) return true;
    } else {
        if (a.x == b.x && a.y == b.y) return false;
        if ((a.x < r.left && b.x < r.left) || (a.x > r.right && b.x > r.right) || (a.y < r.top && b.y < r.top) ||
            (a.y > r.bottom && b.y > r.bottom))
            return false;
        if (!move_onto_edge(a, b, r)) return false;
    }
    if (r.inside(b)) return true;
    return move_onto_edge(b, a, r);
}

// Half away from zero, on the exact sum.
std::int64_t round_away(float v) {
    const double d = v;
    return static_cast<std::int64_t>(d < 0 ? d - 0.5 : d + 0.5);
}

}  // namespace

void Platform::draw_line(float x1, float y1, float x2, float y2, int colour) {
    if (error_pending()) return;
    ScreenPage& page = screen_page;
    if (page.text_only) {
        raise_error(error::illegal_function_call);
        return;
    }
    page.graphics_cursor = {x1, y1};
    page.graphics_cursor = {x2, y2};
    // An end that is not a number has no place: nothing to draw.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
    Point a{round_end(x1), round_end(y1)};
    Point b{round_end(x2), round_end(y2)};
    // The clip rectangle never reaches past the page, so every pixel that
    // survives the clip is a pixel of the page.
    const ClipRect rect{std::max<std::int64_t>(page.clip_left, 0), std::max<std::int64_t>(page.clip_top, 0),
                        std::min<std::int64_t>(page.clip_right, page.width - 1),
                        std::min<std::int64_t>(page.clip_bottom, page.height - 1)};
    if (!clip_line(a, b, rect)) return;

    const auto value = static_cast<std::uint8_t>(colour & 15);
    const std::int64_t width = page.width;
    const std::int64_t dx = magnitude(b.x - a.x), dy = magnitude(b.y - a.y);
    std::lock_guard<std::mutex> lock(page_lock);
    std::uint8_t* pixels = page.pixels.data();
    auto put = [&](std::int64_t x, std::int64_t y) {
        if (x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom) pixels[y * width + x] = value;
    };
    if (dy == 0) {
        // A horizontal run: the stepping below keeps y exactly on the row.
        std::memset(pixels + a.y * width + std::min(a.x, b.x), value, static_cast<std::size_t>(dx + 1));
    } else if (dx > dy) {
        float y = static_cast<float>(a.y);
        const float step = static_cast<float>(static_cast<double>(b.y - a.y) / static_cast<double>(dx));
        const std::int64_t xstep = b.x < a.x ? -1 : 1;
        std::int64_t x = a.x;
        for (std::int64_t i = 0; i <= dx; ++i) {
            put(x, round_away(y));
            x += xstep;
            y = y + step;
        }
    } else if (dx == 0) {
        // The address comes from the row each time: a pointer stepped on past
        // the last row would point outside the page.
        const std::int64_t ystep = b.y < a.y ? -1 : 1;
        for (std::int64_t i = 0, y = a.y; i <= dy; ++i, y += ystep) pixels[y * width + a.x] = value;
    } else {
        float x = static_cast<float>(a.x);
        const float step = static_cast<float>(static_cast<double>(b.x - a.x) / static_cast<double>(dy));
        const std::int64_t ystep = b.y < a.y ? -1 : 1;
        std::int64_t y = a.y;
        for (std::int64_t i = 0; i <= dy; ++i) {
            put(round_away(x), y);
            y += ystep;
            x = x + step;
        }
    }
}

}  // namespace morvane
