// Writes the frame that the window must show for a scripted scenario, as a
// binary PPM: expected_frame SCENARIO OUT.ppm. Scenarios: "title" (the title
// menu as it stands at its first poll).
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/scenario.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "title") {
        std::fprintf(stderr, "usage: expected_frame title OUT.ppm\n");
        return 2;
    }
    morvane::test::Scenario scenario;
    scenario.run();  // nothing scripted: the game halts at the menu's first poll
    scenario.platform.build_frame();
    const morvane::Frame frame = scenario.platform.latest_frame();
    std::ofstream out(argv[2], std::ios::binary);
    out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
    for (const std::uint32_t p : frame.pixels) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(rgb, 3);
    }
    return out ? 0 : 1;
}
