#!/bin/sh
# The frame compositor on one core: ComposeFrame of a decoded 1296 x 728
# screen-recording frame onto the 854 x 480 canvas with no step, the four
# colour steps, blur 2, blur 4, colour steps with blur 2 and a moving
# rectangle, beside ffmpeg doing the same work on the same raw frames (area
# scaling, eq, boxblur, one thread, to -f null). Targets: at least 500 fps
# with no step, 150 with all colour steps and blur 2, faster than ffmpeg on
# every row. Builds in release in build/bench-compose.
#   tools/bench-compose.sh [frames per case (default 300)]
set -eu
frames=${1:-300}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMTRA_BENCH_BUILD:-$root/build/bench-compose}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMTRA_BENCH=ON -DVEMTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target compose_bench >/dev/null
bench=$build/bench/editor/compose_bench

work=$(mktemp -d /tmp/vemtra-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
# Ten distinct frames, looped by ffmpeg to the same count.
"$bench" --dump "$work/src.bgr0" --frames 10

# The same settings as the benchmark's cases: eq for brightness 20, contrast
# 40 and saturation 30 of 128, colour strengths by lutrgb; boxblur radius 1
# (3 x 3) for blur 2 and 2 (5 x 5) for blur 4.
scale='scale=854:480:flags=area'
colour='lutrgb=r=val+10:g=val-12:b=val+8,eq=brightness=0.078:contrast=1.3125:saturation=1.234'
# The moving rectangle: shrinking from the whole canvas to a quarter at the
# lower right over the run, overlaid on black.
moving="[0:v]scale=w='854-n*427/$frames':h='480-n*240/$frames':eval=frame:flags=area[v];color=black:s=854x480:r=30[bg];[bg][v]overlay=x='n*427/$frames':y='n*240/$frames':eval=frame:shortest=1:format=rgb"
: > "$work/ffmpeg.txt"
run() {
  utime=$(ffmpeg -nostdin -hide_banner -benchmark -threads 1 -filter_threads 1 -filter_complex_threads 1 \
            -stream_loop -1 -f rawvideo -pix_fmt bgr0 -s 1296x728 -r 30 -i "$work/src.bgr0" -frames:v "$frames" \
            -filter_complex "$2" -f null - 2>&1 |
          sed -n 's/.*utime=\([0-9.]*\)s.*/\1/p')
  awk -v n="$1" -v f="$frames" -v t="$utime" 'BEGIN { if (t > 0) printf "%s %.2f\n", n, f / t; else print n, 0 }' \
    >> "$work/ffmpeg.txt"
}
run no_step "$scale"
run colour_4_steps "$scale,$colour"
run blur_2 "$scale,boxblur=1:1"
run blur_4 "$scale,boxblur=2:1"
run colour_and_blur_2 "$scale,$colour,boxblur=1:1"
run moving_rectangle "$moving"

"$bench" --frames "$frames" --ffmpeg "$work/ffmpeg.txt"
