#!/usr/bin/env bash
# The X server going away takes the window with it: the program ends as on a
# close, within moments, with exit code 0 and nothing on stderr, and not by
# the X library's or FreeGLUT's own exit. Tried at the title, the name
# prompt, the map, the spell book and an open error dialog, each on an Xvfb
# of its own that is killed under the game.
source "$(dirname "$0")/lib.sh"

start_own_display() {
    start_xvfb 171 199
    own=$xvfb_number
    own_xvfb=$xvfb_pid
    helpers+=($own_xvfb)
    export DISPLAY=":$own"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A far bound on a fault (the shutdown takes tens of milliseconds), not a
# speed goal: a program that halts its threads by a timer fails it.
ending_bound_ms=1000

# kill_display PLACE: kills the server as a crash would and expects the
# program to end by itself with 0 and a clean stderr.
kill_display() {
    local place=$1 killed_at ended_at
    killed_at=$(now_ms)
    { kill -9 "$own_xvfb" && wait "$own_xvfb"; } 2>/dev/null || true
    unset 'helpers[-1]'  # the server, gone: its number may be another's soon
    # A killed server leaves its socket and lock behind.
    rm -f "/tmp/.X11-unix/X$own" "/tmp/.X$own-lock"
    while game_running && (($(now_ms) - killed_at < 20000)); do sleep 0.01; done
    ended_at=$(now_ms)
    expect_exit 0 1
    [ ! -s "$work/stderr" ] || fail "$place: the program wrote to stderr"
    (( ended_at - killed_at <= ending_bound_ms )) ||
        fail "$place: the program ended $((ended_at - killed_at)) ms after the server, not within $ending_bound_ms ms"
    echo "ok: $place, ended $((ended_at - killed_at)) ms after the server"
}

for place in title name-prompt map spell-book dialog; do
    start_own_display
    start_game
    game_window
    reach "$place"
    # A write can meet the server between its last poll and its exit; that
    # write must fail with EPIPE and reach the handler. The race is rare, so
    # the program's signal mask is checked too: SIGPIPE (bit 13) is ignored.
    sigign=$(awk '/^SigIgn:/ { print $2 }' "/proc/$game_pid/status")
    (( 0x$sigign & (1 << 12) )) || fail "SIGPIPE is not ignored (SigIgn $sigign)"
    kill_display "$place"
done
echo "PASS"
