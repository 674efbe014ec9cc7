#!/usr/bin/env bash
# Pause holds the game at the title menu: the next key press ends the pause
# and is dropped, so the first "2" does nothing and the second starts a new
# game. A second Pause keeps the game paused; Ctrl+Num Lock pauses too.
source "$(dirname "$0")/lib.sh"

run_case() {
    start_game
    game_window
    wait_for_row "$window" 3 "2 - new game"
    keys "$window" "$@"
    sleep 0.5  # the key hook reports Pause from the redraw timer
    keys "$window" 2
    sleep 1.5
    shows_row "$window" 4 "" || fail "after $*, the 2 reached the game: $(screen_text "$window" | sed -n 4p)"
    keys "$window" 2
    wait_for_row "$window" 4 "enter a save file name? "
    keys "$window" alt+F4
    expect_exit 0 20
    echo "ok: $*"
}

run_case Pause
run_case Pause Pause
run_case ctrl+Num_Lock
echo "PASS"
