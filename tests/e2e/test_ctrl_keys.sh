#!/usr/bin/env bash
# Ctrl combinations are told apart by the key pressed, not by the character
# X gives (13 for both Ctrl+Enter and Ctrl+M, 0 for Ctrl+Space and Ctrl+2,
# 8 for Ctrl+Backspace and Ctrl+H). In the line editor: Ctrl+Enter gives 10
# (ignored), Ctrl+2 an extended key (passed over), Ctrl+Space a blank,
# Ctrl+H Backspace, Delete and Ctrl+Backspace the extended Delete (passed
# over), and Ctrl+M 13, which ends the line. First, an Alt released while
# another window had the keys does not stay held for the game.
source "$(dirname "$0")/lib.sh"

start_game
game_window
wait_for_row "$window" 3 "2 - new game"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
xdotool windowfocus --sync "$window"
xdotool keydown alt
xdotool windowfocus --sync "$root"
xdotool keyup alt
keys "$window" 2
wait_for_row "$window" 4 "enter a save file name? "

keys "$window" a b ctrl+Return ctrl+2 ctrl+space c x ctrl+h Delete ctrl+BackSpace
wait_for_row "$window" 4 "enter a save file name? ab c"
keys "$window" ctrl+m

save_complete() { [ "$(stat -c %s "$work/ab c" 2>/dev/null)" = 15 ]; }
wait_until 20 "the save file \"ab c\" beside the program" save_complete
[ "$(ls "$work" | grep -v -x -e morvane -e shot.xwd -e stdout -e stderr)" = "ab c" ] ||
    fail "files beside the program: $(ls "$work")"

keys "$window" ctrl+Pause
expect_exit 0
echo "PASS"
