#!/usr/bin/env bash
# Records a flash-and-beep stimulus under Wine and checks that every flash
# stays with its beep in the delivered files (a minute's recording and one
# split twice). Run it on a quiet machine: a busy one delays the sound
# device's deliveries and the measurement with them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
tools/build.sh win
tools/build.sh test
ctest --test-dir build/test -L lipsync --output-on-failure
