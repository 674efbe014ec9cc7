#!/usr/bin/env bash
# Resident memory of the game at its title menu against an empty FreeGLUT
# program with a window of the same size, both on the same X server.
#   bash bench/memory_at_title.sh [path/to/morvane]
# Uses $DISPLAY when it answers, else an Xvfb of its own; OpenAL Soft's null
# backend. Prints VmRSS and VmHWM of each, in KiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(readlink -f "${1:-$root/build/release/morvane}")
work=$(mktemp -d /tmp/morvane-memory.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    for n in $(seq 200 230); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then export DISPLAY=":$n"; break; fi
    done
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
export ALSOFT_DRIVERS=null

# The empty program: the same display mode and window size as the game at
# its title menu, redrawn 60 times a second. Built a second time with the
# audio device open as the game opens it, which tells the device's share.
cat >"$work/empty.cpp" <<'CPP'
#include <GL/freeglut.h>
#ifdef WITH_AUDIO
#include <AL/alc.h>
#endif
static void display() { glClear(GL_COLOR_BUFFER_BIT); glutSwapBuffers(); }
static void tick(int) { glutPostRedisplay(); glutTimerFunc(16, tick, 0); }
int main(int argc, char** argv) {
#ifdef WITH_AUDIO
    alcMakeContextCurrent(alcCreateContext(alcOpenDevice(nullptr), nullptr));
#endif
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(640, 350);
    glutCreateWindow("Empty");
    glutDisplayFunc(display);
    glutTimerFunc(16, tick, 0);
    glutMainLoop();
}
CPP
g++ -O2 -o "$work/empty" "$work/empty.cpp" -lglut -lGL
g++ -O2 -DWITH_AUDIO -o "$work/empty-audio" "$work/empty.cpp" -lglut -lGL -lopenal

# measure NAME PID WINDOW: waits (up to 30 s) for a window whose name
# matches WINDOW, then 3 s more.
measure() {
    local name=$1 pid=$2
    for _ in $(seq 300); do
        xdotool search --pid "$pid" --name "$3" >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 3
    local rss hwm
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    printf '%-22s VmRSS %7s KiB   VmHWM %7s KiB\n' "$name" "$rss" "$hwm"
    echo "$rss"  >"$work/$name.rss"
}

cp "$program" "$work/morvane"
(cd "$work" && exec ./morvane >/dev/null 2>&1) &
pids+=($!)
measure morvane-title $! '^Untitled$'
"$work/empty" >/dev/null 2>&1 &
pids+=($!)
measure empty-freeglut $! '^Empty$'
"$work/empty-audio" >/dev/null 2>&1 &
pids+=($!)
measure empty-freeglut+audio $! '^Empty$'
awk -v a="$(cat "$work/morvane-title.rss")" -v b="$(cat "$work/empty-freeglut.rss")" \
    'BEGIN { printf "ratio                  %.2f (%d KiB more)\n", a / b, a - b }'
