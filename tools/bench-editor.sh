#!/bin/sh
# The editor core's heavy steps on one core: the whole-sound conversion of a
# 30-minute recording to 44.1 kHz mono at load (48 kHz stereo through the
# resampler, 44.1 kHz stereo mixed only), and the 50 waveform strips of a
# full audio track (target: under 16 ms). Builds in release in
# build/bench-editor.
#   tools/bench-editor.sh [extra benchmark options]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMTRA_BENCH_BUILD:-$root/build/bench-editor}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMTRA_BENCH=ON -DVEMTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target editor_core_bench >/dev/null
"$build/bench/editor/editor_core_bench" --benchmark_counters_tabular=true "$@"
