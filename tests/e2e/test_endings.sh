#!/usr/bin/env bash
# Alt+F4, Ctrl+Break and the close button end the program at once with exit
# code 0: at the title menu, on the map (or in a battle that a world tick
# rolled), and while an error dialog waits (the dialog then closes as No).
# Escape in the dialog is No.
source "$(dirname "$0")/lib.sh"

on_map_or_in_battle() { shows_row "$window" 2 "lives left: 12 " || in_battle "$window"; }

end_with() {
    case $1 in
        close) xtool delete "$window" ;;
        alt+F4 | ctrl+Pause) keys "$window" "$1" ;;
        escape-in-box) answer_box "$box" Escape ;;
    esac
}

run_case() {
    local where=$1 how=$2
    start_game
    game_window
    wait_for_row "$window" 3 "2 - new game"
    case $where in
        map)
            keys "$window" 2
            wait_for_row "$window" 4 "enter a save file name? "
            type_text "$window" "ending"
            keys "$window" Return
            wait_until 30 "the map or a battle" on_map_or_in_battle
            ;;
        dialog)
            keys "$window" 1
            wait_for_row "$window" 4 "enter saved file name? "
            type_text "$window" "nosuchfolder/save"
            keys "$window" Return
            box_window "Unhandled Error #76"
            ;;
    esac
    end_with "$how"
    expect_exit 0 20
    [ -z "$(xdotool search --name '^Unhandled Error' 2>/dev/null)" ] || fail "a box is left after the end"
    echo "ok: $how at the $where"
}

for how in alt+F4 ctrl+Pause close; do
    run_case title "$how"
done
run_case map ctrl+Pause
for how in alt+F4 ctrl+Pause close escape-in-box; do
    run_case dialog "$how"
done
echo "PASS"
