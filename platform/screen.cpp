#include "platform/platform.h"

namespace morvane {

void Platform::make_text_screen() {}
void Platform::set_screen_mode(int) {}
void Platform::clear_screen() {}
void Platform::set_color(std::int64_t) {}
void Platform::locate_cursor(std::int64_t, std::int64_t) {}
void Platform::fit_on_line(const Text&) {}
void Platform::put_pixel(int, int, int) {}
void Platform::draw_char(std::uint8_t) {}
void Platform::new_line() {}
void Platform::print_text(const Text&, bool) {}
Text Platform::number_to_text(float) { return " 0"; }

}  // namespace morvane
