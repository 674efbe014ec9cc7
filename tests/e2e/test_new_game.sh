#!/usr/bin/env bash
# A new game from the title: "2", a typed name and Enter. The save file
# appears beside the program with its 15 bytes (lives 12 at 4, brute-force
# damage 100 at 8, magic points 25 at 12) and the world tick's four status
# rows are on the screen (or a battle that a tick rolled).
source "$(dirname "$0")/lib.sh"

start_game
game_window
wait_for_row "$window" 3 "2 - new game"

keys "$window" 2
wait_for_row "$window" 4 "enter a save file name? "
type_text "$window" "hero"
wait_for_row "$window" 4 "enter a save file name? hero"
keys "$window" Return

save_complete() { [ "$(stat -c %s "$work/hero" 2>/dev/null)" = 15 ]; }
wait_until 20 "the save file \"hero\" of 15 bytes beside the program" save_complete
bytes=$(od -An -tx1 -v "$work/hero" | tr -d ' \n')
[ "$bytes" = "000000""00004041""0000c842""0000c841" ] || fail "the save file holds $bytes"

# The map loop goes back to the world tick every 6000 polls, which clears
# and prints the rows anew: a shot may catch it in between. A tick may also
# meet an enemy before the rows are seen; the battle then shows the new
# game's counts.
status_rows() {
    shows_row "$window" 1 "devils banished: 0 /225  poltergists banshed  0 /57" &&
        shows_row "$window" 2 "lives left: 12 " &&
        shows_row "$window" 3 "mp left: 25   hp left: 10000 " &&
        shows_row "$window" 4 "press 1 to choose spells  magic potions left: 0 "
}
status_rows_or_battle() { status_rows || in_battle "$window"; }
wait_until 30 "the world tick's four status rows" status_rows_or_battle
[ "$(ls "$work")" = "$(printf 'hero\nmorvane\nshot.xwd\nstderr\nstdout')" ] || fail "files beside the program: $(ls "$work")"

keys "$window" alt+F4
expect_exit 0
echo "PASS"
