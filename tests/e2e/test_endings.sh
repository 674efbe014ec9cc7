#!/usr/bin/env bash
# Alt+F4, Ctrl+Break and the close button end the program at once with exit
# code 0: at the title menu, on the map (or in a battle that a world tick
# rolled), and while an error dialog waits (the dialog then closes as No).
# Escape in the dialog is No.
source "$(dirname "$0")/lib.sh"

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
    reach "$where"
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
