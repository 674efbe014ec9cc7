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

for n in $(seq 171 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then no_glx=":$n"; break; fi
done
Xvfb "$no_glx" -screen 0 1280x1024x24 -nolisten tcp -extension GLX >/dev/null 2>&1 &
helpers+=($!)
wait_until 20 "Xvfb without GLX on $no_glx" xdpyinfo -display "$no_glx"
watch_windows "$work/watch-no-glx.log" "$no_glx"
start_game DISPLAY="$no_glx"
expect_exit 1 20
sleep 0.5
! grep -q '^create' "$work/watch-no-glx.log" || fail "a window was opened: $(cat "$work/watch-no-glx.log")"
echo "ok: 1 without the display mode"
echo "PASS"
