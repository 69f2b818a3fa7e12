#!/bin/sh
# The recorder's pointer step per grab at 1920x1080 (the pointer and the
# click ring drawn into the grabbed frame), in microseconds; the target is
# below 200. Builds in release in build/bench-pointer.
#   tools/bench-pointer.sh [benchmark options]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMTRA_BENCH_BUILD:-$root/build/bench-pointer}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMTRA_BENCH=ON -DVEMTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target recorder_pointer_bench >/dev/null
"$build/bench/recorder/recorder_pointer_bench" --benchmark_counters_tabular=true "$@"
