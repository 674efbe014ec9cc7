# Helpers for the end-to-end tests, sourced by each test_*.sh with the built
# program's path as $1. Every wait is bounded; a test that fails says why and
# what the program wrote.
set -euo pipefail

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
built_program=$(readlink -f "$1")
expected_frame_tool="$(dirname "$built_program")/e2e_expected_frame"
work=$(mktemp -d /tmp/morvane-e2e.XXXXXX)
cp "$built_program" "$work/morvane"
game_pid=
private_xvfb=
helpers=()

# The system's python when there is one: a version manager's shim costs
# seconds a call, and the waits call it often.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
xtool() { "$python" "$e2e_dir/xtool.py" "$@"; }

cleanup() {
    set +e
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
    local i
    for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
        kill "${helpers[i]}" 2>/dev/null
        wait "${helpers[i]}" 2>/dev/null
    done
    [ -n "$private_xvfb" ] && kill "$private_xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -n "${window:-}" ] && [ -n "$game_pid" ] && xwd -id "$window" -silent >"$work/fail.xwd" 2>/dev/null; then
        echo "--- the window shows:" >&2
        xtool text "$work/fail.xwd" >&2
    fi
    for f in stdout stderr; do
        if [ -s "$work/$f" ]; then
            echo "--- program $f:" >&2
            tail -n 40 "$work/$f" >&2
        fi
    done
    exit 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for: $what"
        sleep 0.1
    done
}

# start_xvfb FIRST LAST [OPTION...]: an Xvfb on the first free display number
# from FIRST to LAST, with the options given; sets xvfb_number and xvfb_pid.
start_xvfb() {
    local first=$1 last=$2 n
    shift 2
    xvfb_number=
    for n in $(seq "$first" "$last"); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then xvfb_number=$n; break; fi
    done
    [ -n "$xvfb_number" ] || fail "no free display number in :$first to :$last"
    Xvfb ":$xvfb_number" -screen 0 1280x1024x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    xvfb_pid=$!
    wait_until 20 "Xvfb on :$xvfb_number" xdpyinfo -display ":$xvfb_number"
}

# A display to run on: the one given, or an Xvfb of our own.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    start_xvfb 140 170
    private_xvfb=$xvfb_pid
    export DISPLAY=":$xvfb_number"
fi
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# Mesa's software renderer on the calling thread: its worker threads
# synchronise in ways that ThreadSanitizer cannot see.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}

# watch_windows LOG [DISPLAY]: records the top-level windows created and
# resized on the display into LOG, until the test ends.
watch_windows() {
    (exec env DISPLAY="${2:-$DISPLAY}" "$python" "$e2e_dir/xtool.py" watch 250 >"$1") &
    helpers+=($!)
    wait_until 10 "the window watcher" grep -q '^ready' "$1"
}

# start_game [VAR=value...]: the program from its temporary folder.
start_game() {
    (cd "$work" && exec env "$@" ./morvane >"$work/stdout" 2>"$work/stderr") &
    game_pid=$!
}

game_running() { kill -0 "$game_pid" 2>/dev/null; }

# expect_exit CODE [SECONDS]: the program ends by itself with CODE.
expect_exit() {
    local code=$1 seconds=${2:-30} status=0
    local deadline=$((SECONDS + seconds))
    while game_running; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the program did not end within ${seconds}s (expected exit code $code)"
        sleep 0.1
    done
    wait "$game_pid" || status=$?
    game_pid=
    [ "$status" -eq "$code" ] || fail "exit code $status, expected $code"
    ! grep -q -e 'Sanitizer' -e 'runtime error:' "$work/stderr" || fail "a sanitizer reported a fault"
}

# find_window PATTERN: the id of the program's window whose name matches.
find_window() {
    xdotool search --pid "$game_pid" --name "$1" 2>/dev/null | head -n 1
}

has_window() { [ -n "$(find_window "$1")" ]; }

# game_window: waits for "Untitled" and moves it fully onto the screen.
game_window() {
    wait_until 30 "the window \"Untitled\"" has_window '^Untitled$'
    window=$(find_window '^Untitled$')
    xdotool windowmove "$window" 16 16
    wait_until 10 "the window at 16,16" window_at "$window" 16 16
}

window_at() {
    xdotool getwindowgeometry "$1" | grep -q "Position: $2,$3 "
}

# keys WINDOW KEY...: real key presses (XTEST) into WINDOW.
keys() {
    local target=$1
    shift
    xdotool windowfocus --sync "$target"
    xdotool key --delay 80 "$@"
}

type_text() {
    xdotool windowfocus --sync "$1"
    xdotool type --delay 80 "$2"
}

# screen_text WINDOW [game|box]: the text rows that WINDOW shows.
screen_text() {
    xwd -id "$1" -silent >"$work/shot.xwd" && xtool text "$work/shot.xwd" "${2:-game}"
}

# shows_row WINDOW ROW TEXT: text row ROW (from 1) reads TEXT; cells that no
# glyph explains (a figure drawn over them) may differ.
shows_row() {
    xwd -id "$1" -silent >"$work/shot.xwd" && xtool row "$work/shot.xwd" "$2" "$3" "${4:-game}"
}

# in_battle WINDOW: a battle of a new game is on the screen. The real clock
# seeds the game's rolls, so any world tick may meet an enemy.
in_battle() {
    case "$(screen_text "$1" | sed -n 1p)" in
        "Devil ( 0 / 225) HP:"* | "Poultergist ( 0 / 57) HP:"*) return 0 ;;
    esac
    return 1
}

# in_play WINDOW: a new game's map (its first two status rows) or a battle
# that one of its world ticks rolled.
in_play() {
    { shows_row "$1" 1 "devils banished: 0 /225  poltergists banshed  0 /57" &&
        shows_row "$1" 2 "lives left: 12 "; } || in_battle "$1"
}

# reach PLACE: takes the game in $window from its title menu to PLACE: the
# title menu itself, the new game's name prompt, the map (or a battle that a
# world tick rolled), the spell book, or the dialog of a load from a folder
# that does not exist.
reach() {
    wait_for_row "$window" 3 "2 - new game"
    case $1 in
        title) ;;
        name-prompt | map | spell-book)
            keys "$window" 2
            wait_for_row "$window" 4 "enter a save file name? "
            if [ "$1" != name-prompt ]; then
                type_text "$window" "hero"
                keys "$window" Return
                wait_until 30 "the map or a battle" in_play "$window"
            fi
            if [ "$1" = spell-book ]; then
                # "1" opens it from the map, "v" from a battle; each screen
                # passes the other key over.
                keys "$window" 1 v
                wait_for_row "$window" 1 "choose spells"
            fi
            ;;
        dialog)
            keys "$window" 1
            wait_for_row "$window" 4 "enter saved file name? "
            type_text "$window" "nosuchfolder/save"
            keys "$window" Return
            box_window "Unhandled Error #76"
            ;;
        *) fail "reach: no such place: $1" ;;
    esac
}

# wait_for_row WINDOW ROW TEXT [SECONDS] [game|box]
wait_for_row() {
    wait_until "${4:-30}" "row $2 to read \"$3\"" shows_row "$1" "$2" "$3" "${5:-game}"
}

# box_window CAPTION: waits for the program's message box with that caption.
box_window() {
    wait_until 30 "the box \"$1\"" has_window "^$1\$"
    box=$(find_window "^$1\$")
}

# box_shows BOX LINE TEXT: line LINE (from 1) of the box's text reads TEXT.
box_shows() { shows_row "$1" "$2" "$3" box; }

# click_box_button BOX INDEX [COUNT]: a mouse click on the box's button INDEX (0 is
# Yes or OK, 1 is No); the buttons are 72 x 24, 12 apart, centred, 16 from
# the bottom.
click_box_button() {
    local geometry width height count
    geometry=$(xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p')
    width=${geometry%x*}
    height=${geometry#*x}
    count=${3:-2}
    local left=$(((width - (count * 72 + (count - 1) * 12)) / 2 + $2 * 84))
    local before
    before=$(box_identity "$1")
    xdotool mousemove --window "$1" $((left + 36)) $((height - 16 - 12)) click 1
    wait_until 20 "the box to close" box_changed "$1" "$before"
}

# answer_box BOX KEY...: key presses into the box, which then goes away.
answer_box() {
    local target=$1 before
    before=$(box_identity "$target")
    shift
    keys "$target" "$@"
    wait_until 20 "the box to close" box_changed "$target" "$before"
}

# A box's caption and first line. The next box may get the same window id
# (its connection the same resource ids), so a box is told by these.
box_identity() {
    local caption
    caption=$(xdotool getwindowname "$1" 2>/dev/null) || return 0
    xwd -id "$1" -silent >"$work/box.xwd" 2>/dev/null || return 0
    echo "$caption|$(xtool text "$work/box.xwd" box | sed -n 1p)"
}

box_changed() { [ "$(box_identity "$1")" != "$2" ]; }
