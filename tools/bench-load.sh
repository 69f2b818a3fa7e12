#!/bin/sh
# The editor's load of a 30-minute 1920x1080 recording (index, the whole
# sound read and converted to 44.1 kHz mono, the first frame for the
# thumbnail), three times, with the time of each step. The recording is made
# once in the temporary folder (about 350 MB). Builds in release in
# build/bench-load.
#   tools/bench-load.sh [minutes]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMTRA_BENCH_BUILD:-$root/build/bench-load}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMTRA_BENCH=ON -DVEMTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target editor_load_bench >/dev/null
"$build/bench/editor_load/editor_load_bench" "$@"
