#!/usr/bin/env bash
# Game over, with a key pressed fast after the fatal one: a loaded game with
# 0 lives and a chosen light spell that heals by -1e9, so that "z" in a
# battle costs the last life. A space sent in the same burst as that "z"
# comes before the prompt is on the screen and does not count: the game-over
# line and "Press any key to continue" stay. The next key ends the program
# with exit code 0, and the save file holds 12 lives.
source "$(dirname "$0")/lib.sh"

# Lives 0 at position 4, brute force 0 at 8, magic points 5 at 12, no
# potions at 16, and at 20 a light record: words 1, 2 and 3, type 0 ("hel"),
# power -1e9, extra 0, tag 3.
"$python" - "$work/doomed" <<'PY'
import struct, sys
values = [0, 0, 5, 0] + [1, 2, 3, 2, 0, -1e9, 0, 3]
with open(sys.argv[1], "wb") as f:
    f.write(bytes(3) + struct.pack("<12f", *values))
PY

start_game
game_window
wait_for_row "$window" 3 "2 - new game"
keys "$window" 1
wait_for_row "$window" 4 "enter saved file name? "
type_text "$window" "doomed"
keys "$window" Return
loaded() { shows_row "$window" 2 "lives left: 0 " || in_battle "$window"; }
wait_until 30 "the loaded game's map or a battle" loaded

# The spell book opens with "1" from the map and with "v" from a battle;
# "c" chooses the record, and space goes back.
keys "$window" 1 v
wait_for_row "$window" 1 "choose spells"
wait_for_row "$window" 4 "spell selection name: nuvius equius nousus  type: hel"
keys "$window" c
wait_for_row "$window" 3 "light magic spell: type:helname:nuvius equius nousus"
keys "$window" space

# A world tick meets an enemy now and then.
started=$SECONDS
wait_until 200 "a battle" in_battle "$window"
echo "a battle after $((SECONDS - started)) s"

xdotool windowfocus --sync "$window"
xdotool key --delay 0 z space
prompt_or_end() { ! game_running || shows_row "$window" 25 "Press any key to continue"; }
wait_until 20 "the prompt" prompt_or_end
sleep 1
game_running || fail "the space sent with the fatal key ended the program"
shows_row "$window" 1 "You are out of lives. Game over. :(" || fail "row 1: $(screen_text "$window" | sed -n 1p)"
shows_row "$window" 25 "Press any key to continue" || fail "row 25: $(screen_text "$window" | sed -n 25p)"

keys "$window" space
expect_exit 0 20
lives=$(od -An -tf4 -j3 -N4 "$work/doomed" | tr -d ' ')
[ "$lives" = 12 ] || fail "the save file holds $lives lives"
echo "PASS"
