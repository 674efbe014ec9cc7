// Remakes the README's pictures: the title menu, and a devil battle reached
// by a new game whose first world tick meets a devil.
//   readme_screenshots FOLDER   writes FOLDER/title_menu.png and FOLDER/battle.png
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/draw_search.h"
#include "tests/support/png_writer.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;
using morvane::test::Scenario;

bool title_menu(const fs::path& png) {
    Scenario sc;
    sc.run();  // no key: the game waits at the menu
    return sc.row_text(3) == "2 - new game" && morvane::test::write_page_png(sc.platform, png.string());
}

bool battle(const fs::path& png) {
    Scenario sc;
    sc.host.time_of_day_ms = 20 * 3600 * 1000;
    morvane::test::Campaign campaign(sc);
    bool reached = false;
    campaign.on_battle = [&] { reached = sc.state.devil_roll == 1; };
    sc.press("2");
    sc.press("hero.sav");
    sc.then([&] { campaign.press_into_battle(sc.state, "\r", morvane::test::Enemy::devil); });
    sc.run();  // stops at the battle's first key poll
    return reached && morvane::test::write_page_png(sc.platform, png.string());
}

bool make(bool (*picture)(const fs::path&), const fs::path& png) {
    if (picture(png)) return true;
    std::fprintf(stderr, "readme_screenshots: could not make %s\n", png.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Absolute, because each scenario runs in a temporary folder of its own.
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder);
    const bool title_ok = make(title_menu, folder / "title_menu.png");
    const bool battle_ok = make(battle, folder / "battle.png");
    return title_ok && battle_ok ? 0 : 1;
}
