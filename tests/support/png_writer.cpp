/*
 * Writes frames as 8-bit RGB PNG files through libpng, one row buffer at a time, and
 * write_page_png first builds the frame from the platform's page. An empty frame, a file that
 * cannot be opened, a libpng failure or a failed close all give false.
 */
#include "tests/support/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace morvane::test {

bool write_frame_png(const Frame& frame, const std::string& path) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports a write error by jumping back to this setjmp, which then returns nonzero. ok
    // stays false and the cleanup below still runs.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                // Each pixel holds red, green and blue in bits 23-16, 15-8 and 7-0, and its top
                // byte is dropped.
                const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
                row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool write_page_png(Platform& platform, const std::string& path) {
    platform.build_frame();
    return write_frame_png(platform.latest_frame(), path);
}

}  // namespace morvane::test
