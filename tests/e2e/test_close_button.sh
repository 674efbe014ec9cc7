#!/usr/bin/env bash
# The close button, twenty times: each close ends the program with exit code
# 0 and nothing on stderr. The redraw timer keeps running while the shutdown
# does, so the closes land at different moments after the window appears.
source "$(dirname "$0")/lib.sh"

for try in $(seq 1 20); do
    start_game
    wait_until 30 "the window \"Untitled\" (try $try)" has_window '^Untitled$'
    window=$(find_window '^Untitled$')
    sleep "0.$((try % 5))"
    xtool delete "$window"
    expect_exit 0 20
    [ ! -s "$work/stderr" ] || fail "try $try: the program wrote to stderr"
done
echo "PASS"
