#!/bin/sh
# Memory of 100 undo steps on a 50-segment timeline with a 30-minute mixed
# sound, and the time of the saved edit after each change (targets: under
# 64 MB, under 5 ms), beside a history that copies every changed sound
# whole. Builds in release in build/bench-undo.
#   tools/bench-undo.sh [folder for the saved edit]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMTRA_BENCH_BUILD:-$root/build/bench-undo}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMTRA_BENCH=ON -DVEMTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target undo_bench >/dev/null
"$build/bench/editor/undo_bench" "$@"
