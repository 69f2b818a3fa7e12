#!/usr/bin/env bash
# Records a flash-and-beep stimulus under Wine and checks that every flash
# stays with its beep in the delivered files (a minute's recording, one
# split twice, and three minutes in one file whose first ten flashes must
# lie within the band of the rest), printing every flash's figures and the
# clock's trace of the three minutes: the stamp's error against
# the moment in the sound, where the first white frame lies, the offset
# from flash to beep in the file and in the sink, and which flashes were
# not judged and why. tools/test.sh runs the same test after the other
# e2e tests; this runs it alone and shows its output, with the machine's
# load before and after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
tools/build.sh win
tools/build.sh test
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
ctest --test-dir build/test -L lipsync -V || status=1
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
