#!/usr/bin/env bash
# Loading from a folder that does not exist: the open's dialog "Unhandled
# Error #76", then after Yes the dialogs of the four reads, "Unhandled Error
# #52", one after the other, answered by key, by mouse and by Tab and Enter.
# Keys typed into the game's window while a box waits never reach the game,
# and the pause keys do not pause it.
# Then No ends the program with exit code 0, without the key prompt.
source "$(dirname "$0")/lib.sh"

start_game
game_window
reach dialog
box_shows "$box" 1 "Line: 19 (in main module)" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
box_shows "$box" 2 "Path not found" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
box_shows "$box" 3 "Continue?" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
# Would open the spell book on the map if it reached the key ring. Neither
# pause key holds the game either: the next box comes at once. (Num Lock
# twice leaves it as it was.)
keys "$window" 1 Pause ctrl+Num_Lock ctrl+Num_Lock
answer_box "$box" y

box_window "Unhandled Error #52"
box_shows "$box" 1 "Line: 20 (in main module)" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
box_shows "$box" 2 "Bad file name or number" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
click_box_button "$box" 0

box_window "Unhandled Error #52"
box_shows "$box" 1 "Line: 21 (in main module)" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
answer_box "$box" Return

box_window "Unhandled Error #52"
box_shows "$box" 1 "Line: 22 (in main module)" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
answer_box "$box" y

box_window "Unhandled Error #52"
box_shows "$box" 1 "Line: 23 (in main module)" || fail "box: $(screen_text "$box" box | sed -n 1,3p)"
answer_box "$box" Tab Tab Return

# The game goes on with its start values and no save file: the map, or a
# battle that one of its first world ticks rolled. The "1" typed while the
# box waited did not open the spell book.
wait_until 30 "the map or a battle" in_play "$window"
sleep 1
! shows_row "$window" 1 "choose spells" || fail "the spell book opened: $(screen_text "$window" | head -4)"
! has_window "^Unhandled Error #52\$" || fail "the spell book read the save file"

# The spell book reads the save file, which is not open: "1" opens it from
# the map, "v" from a battle (each key is passed over by the other).
keys "$window" 1 v
box_window "Unhandled Error #52"
answer_box "$box" Tab Return
expect_exit 0 20
echo "PASS"
