#!/usr/bin/env bash
# The window: created as "Untitled" at 640 x 400, 640 x 350 once the title
# shows, and its pixels are the title page's frame, colour for colour.
# Alt+Enter switches full screen on and off and never reaches the game.
source "$(dirname "$0")/lib.sh"

"$expected_frame_tool" title "$work/expected.ppm" || fail "cannot make the expected frame"

watch_windows "$work/watch.log"

start_game
game_window
[ "$(xdotool getwindowname "$window")" = "Untitled" ] || fail "the window's title is not \"Untitled\""

id=$(printf '%d' "$window")
grep -q "^create $id 640 400\$" "$work/watch.log" || fail "the window was not created at 640 x 400: $(grep " $id " "$work/watch.log")"
has_size() { grep -q "^configure $id 640 350\$" "$work/watch.log"; }
wait_until 20 "the window to take 640 x 350" has_size
wait_for_row "$window" 3 "2 - new game"

same_pixels() { xwd -id "$window" -silent >"$work/shot.xwd" && xtool compare "$work/shot.xwd" "$work/expected.ppm"; }
if ! same_pixels; then
    sleep 1
    same_pixels || fail "the window does not show the title frame: $(xtool compare "$work/shot.xwd" "$work/expected.ppm")"
fi

window_size() { xdotool getwindowgeometry "$window" | grep -q "Geometry: $1\$"; }
screen_size=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
keys "$window" 2
wait_for_row "$window" 4 "enter a save file name? "
keys "$window" alt+Return
wait_until 20 "full screen, $screen_size" window_size "$screen_size"
keys "$window" a
keys "$window" alt+Return
wait_until 20 "the window back at 640 x 350" window_size 640x350
# Without a window manager FreeGLUT puts it back partly off the screen.
xdotool windowmove "$window" 16 16
wait_until 10 "the window at 16,16" window_at "$window" 16 16
wait_for_row "$window" 4 "enter a save file name? a"
keys "$window" b
wait_for_row "$window" 4 "enter a save file name? ab"

xtool delete "$window"
expect_exit 0
echo "PASS"
