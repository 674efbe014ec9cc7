#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "tests/support/output_path.h"
#include "tests/support/png_writer.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

class Frames : public ::testing::Test {
protected:
    void SetUp() override { p.set_screen_mode(9); }
    test::ScriptedHost host;
    Platform p{host};
};

TEST_F(Frames, NoneBeforeTheFirstBuild) {
    const Frame f = p.latest_frame();
    EXPECT_EQ(f.serial, 0u);
    EXPECT_TRUE(f.pixels.empty());
}

TEST_F(Frames, EveryColourGoesThroughThePalette) {
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // Colour c at x = c on row 0 and at x = 639 - c on row 349 (odd and even
    // positions both), and one in the middle.
    for (int c = 0; c < 16; ++c) {
        p.draw_line(c, 0, c, 0, c);
        p.draw_line(639 - c, 349, 639 - c, 349, c);
    }
    p.draw_line(321, 175, 321, 175, 6);
    p.build_frame();
    const Frame f = p.latest_frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 350);
    ASSERT_EQ(f.pixels.size(), 640u * 350u);
    EXPECT_EQ(f.serial, 1u);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(f.pixels[c], expected[c]) << c;
        EXPECT_EQ(f.pixels[349 * 640 + 639 - c], expected[c]) << c;
    }
    EXPECT_EQ(f.pixels[175 * 640 + 321], 0xAA5500u);
    EXPECT_EQ(f.pixels[175 * 640 + 320], 0u);
}

TEST_F(Frames, LaterBuildsFollowThePage) {
    p.build_frame();
    p.draw_line(0, 10, 639, 10, 12);
    p.build_frame();
    const Frame f = p.latest_frame();
    EXPECT_EQ(f.serial, 2u);
    EXPECT_EQ(f.pixels[10 * 640 + 300], 0xFF5555u);
    // The copy handed out is the caller's own.
    p.clear_screen();
    p.build_frame();
    EXPECT_EQ(f.pixels[10 * 640 + 300], 0xFF5555u);
    EXPECT_EQ(p.latest_frame().pixels[10 * 640 + 300], 0u);
}

// The window's side: a copy into its own buffer, and none while the frame
// it has is still the latest.
TEST_F(Frames, OnlyANewerFrameIsTaken) {
    Frame window;
    EXPECT_FALSE(p.take_frame_if_newer(window));  // nothing built yet
    EXPECT_TRUE(window.pixels.empty());
    p.draw_line(0, 10, 639, 10, 12);
    p.build_frame();
    ASSERT_TRUE(p.take_frame_if_newer(window));
    EXPECT_EQ(window.serial, 1u);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 350);
    EXPECT_EQ(window.pixels[10 * 640 + 300], 0xFF5555u);

    window.pixels[0] = 0x123456;  // would be overwritten by a copy
    p.clear_screen();             // the page changes, the frame not until it is built
    EXPECT_FALSE(p.take_frame_if_newer(window));
    EXPECT_EQ(window.pixels[0], 0x123456u);

    const std::uint32_t* storage = window.pixels.data();
    p.build_frame();
    ASSERT_TRUE(p.take_frame_if_newer(window));
    EXPECT_EQ(window.serial, 2u);
    EXPECT_EQ(window.pixels[0], 0u);
    EXPECT_EQ(window.pixels[10 * 640 + 300], 0u);
    EXPECT_EQ(window.pixels.data(), storage);  // no new buffer for a frame of the same size
    EXPECT_FALSE(p.take_frame_if_newer(window));
}

// A build from the page as it stood at the last build publishes nothing: a
// screen that stands still costs the window no copy.
TEST_F(Frames, AnUnchangedPageGivesNoNewFrame) {
    Frame window;
    p.build_frame();
    ASSERT_TRUE(p.take_frame_if_newer(window));
    p.build_frame();
    EXPECT_FALSE(p.take_frame_if_newer(window));
    EXPECT_EQ(p.latest_frame().serial, 1u);

    p.draw_line(639, 349, 639, 349, 3);  // the page's last pixel
    p.build_frame();
    ASSERT_TRUE(p.take_frame_if_newer(window));
    EXPECT_EQ(window.pixels[349 * 640 + 639], 0x00AAAAu);
    p.draw_line(639, 349, 639, 349, 0);  // back as at the first build
    p.build_frame();
    ASSERT_TRUE(p.take_frame_if_newer(window));
    EXPECT_EQ(window.serial, 3u);
    EXPECT_EQ(window.pixels[349 * 640 + 639], 0u);

    p.make_text_screen();  // as black, but of another size
    p.build_frame();
    ASSERT_TRUE(p.take_frame_if_newer(window));
    EXPECT_EQ(window.height, 400);
}

TEST_F(Frames, TakeThePageSize) {
    p.make_text_screen();
    p.build_frame();
    const Frame f = p.latest_frame();
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 400);
    EXPECT_EQ(f.pixels.size(), 640u * 400u);
}

// The fast and the plain conversion agree for every index, masked to 4
// bits, at every length (the tails after whole blocks of pixels).
TEST(PaletteConvert, BothPathsAgree) {
    std::array<Rgb, 16> palette{};
    for (int i = 0; i < 16; ++i)
        palette[i] = {static_cast<std::uint8_t>(i * 16 + 1), static_cast<std::uint8_t>(255 - i * 7),
                      static_cast<std::uint8_t>(i * i)};
    std::vector<std::uint8_t> pixels(300);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + i / 5);
    for (std::size_t count : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 300u}) {
        std::vector<std::uint32_t> fast(count + 1, 0xDEADBEEF), plain(count + 1, 0xDEADBEEF);
        palette_convert(pixels.data(), fast.data(), count, palette);
        palette_convert(pixels.data(), plain.data(), count, palette, true);
        EXPECT_EQ(fast, plain) << count;
        for (std::size_t i = 0; i < count; ++i) {
            const Rgb c = palette[pixels[i] & 15];
            ASSERT_EQ(plain[i], (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b) << i;
        }
        EXPECT_EQ(plain[count], 0xDEADBEEF);  // nothing written past the end
        EXPECT_EQ(fast[count], 0xDEADBEEF);
    }
}

// A picture of text and figures, for a person to look at.
TEST_F(Frames, WritesAPng) {
    p.print_text("Morvane: \"$^`\" and a box \xC9\xCD\xBB", true);
    p.set_color(7);
    p.print_text("hp " + Platform::number_to_text(10000) + " ", true);
    for (int c = 0; c < 16; ++c) p.draw_line(20 + c * 10, 60, 20 + c * 10, 100, c == 0 ? 8 : c);
    p.draw_line(200, 60, 400, 100, 14);
    p.draw_line(-50, 200, 700, 120, 9);
    p.locate_cursor(25, 1);
    p.print_text("Press any key to continue", false);
    const std::string path = test::output_path("frame.png");
    ASSERT_TRUE(test::write_page_png(p, path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
}

}  // namespace
}  // namespace morvane
