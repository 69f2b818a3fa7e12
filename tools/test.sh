#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: native unit
# tests with AddressSanitizer and UndefinedBehaviorSanitizer, short fuzz
# runs, and the end-to-end tests of the Windows programs under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

tools/setup.sh
tools/build.sh win
tools/build.sh test
tools/build.sh fuzz
tools/build.sh tsan

status=0
ctest --test-dir build/test -L unit -j 2 --output-on-failure --timeout 300 || status=1
# The render, its fades and the window's actions beside it, under
# ThreadSanitizer. Two comparisons of whole results (a quick save against
# the render, a render after undos against one built directly) add no
# thread work of their own and run only in the build above.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -R '^(RenderTest|FadeRenderTest|RenderConcurrencyTest|RenderHandover)\.' \
  -E '^RenderTest\.(AQuickResultShowsAndSoundsAsTheRenderWould|AfterUndosTheRenderEqualsTheTimelineBuiltDirectly)$' \
  -j 2 --output-on-failure --timeout 900 || status=1
if ctest --test-dir build/fuzz -N -L fuzz | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build/fuzz -L fuzz -j 2 --output-on-failure || status=1
fi
ctest --test-dir build/test -L e2e --output-on-failure || status=1
# The lip-sync measurement times a sound device under Wine; when the machine
# stalls the recorder's process the device loses sound, and a run can lose
# too many flashes to judge. It gets a second run then, never more.
ctest --test-dir build/test -L lipsync --repeat until-pass:2 --output-on-failure || status=1

echo "product folder: $root/build/win/Vemtra"
echo "test logs: $root/build/test/Testing/Temporary/LastTest.log"
exit $status
