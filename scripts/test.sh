#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all of them in a
# Release build; the unit, scenario and threaded tests again with
# AddressSanitizer and UndefinedBehaviorSanitizer; the threaded tests with
# ThreadSanitizer, with the window tests that exercise the program's own
# threads. The window tests get an Xvfb of their own and OpenAL
# Soft's null backend, so no display or sound card is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" "$root/build/release" "-DCMAKE_BUILD_TYPE=Release"
"$root/scripts/build.sh" "$root/build/asan" "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF" \
  unit_tests scenario_tests thread_tests readme_screenshots
"$root/scripts/build.sh" "$root/build/tsan" "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TSAN=ON -DMORVANE_BENCH=OFF" \
  thread_tests morvane e2e_expected_frame

display=
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display
export ALSOFT_DRIVERS=null

jobs=$(nproc)
status=0
echo "== ThreadSanitizer build: threaded tests"
(cd "$root/build/tsan" && TSAN_OPTIONS=halt_on_error=1 ctest -L threads --output-on-failure -j"$jobs") || status=1
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
(cd "$root/build/asan" && ASAN_OPTIONS=detect_leaks=1 ctest -LE e2e --output-on-failure -j"$jobs") || status=1
echo "== Release build"
(cd "$root/build/release" && ctest --output-on-failure -j"$jobs") || status=1
exit $status
