#!/usr/bin/env bash
# The X server going away takes the window with it: the program ends as on a
# close, with exit code 0, and not by the X library's or FreeGLUT's own exit.
source "$(dirname "$0")/lib.sh"

for n in $(seq 171 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then own=":$n"; break; fi
done
Xvfb "$own" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
own_xvfb=$!
helpers+=($own_xvfb)
wait_until 20 "Xvfb on $own" xdpyinfo -display "$own"
export DISPLAY=$own

start_game
game_window
wait_for_row "$window" 3 "2 - new game"
# A write can meet the server between its last poll and its exit; that write
# must fail with EPIPE and reach the handler. The race is rare, so the
# program's signal mask is checked too: SIGPIPE (bit 13) is ignored.
sigign=$(awk '/^SigIgn:/ { print $2 }' "/proc/$game_pid/status")
(( 0x$sigign & (1 << 12) )) || fail "SIGPIPE is not ignored (SigIgn $sigign)"
kill "$own_xvfb"
expect_exit 0 20
echo "PASS"
