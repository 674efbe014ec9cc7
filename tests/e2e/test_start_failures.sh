#!/usr/bin/env bash
# Start-up failures end the process with their exit code and open no window:
# 111 when OpenAL Soft has no device (a backend that does not exist), 1 when
# the display cannot give the window's OpenGL display mode (an X server
# without GLX).
source "$(dirname "$0")/lib.sh"

watch_windows "$work/watch.log"
start_game ALSOFT_DRIVERS=nosuchbackend
expect_exit 111 20
sleep 0.5
! grep -q '^create' "$work/watch.log" || fail "a window was opened: $(cat "$work/watch.log")"
echo "ok: 111 with no audio device"

start_xvfb 171 199 -extension GLX
helpers+=($xvfb_pid)
no_glx=":$xvfb_number"
watch_windows "$work/watch-no-glx.log" "$no_glx"
start_game DISPLAY="$no_glx"
expect_exit 1 20
sleep 0.5
! grep -q '^create' "$work/watch-no-glx.log" || fail "a window was opened: $(cat "$work/watch-no-glx.log")"
echo "ok: 1 without the display mode"
echo "PASS"
