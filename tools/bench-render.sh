#!/bin/sh
# The editor's render on one thread: a 60-second 1296 x 728 30 fps screen
# recording (ZMBV, 44.1 kHz mono) to 854 x 480 with the built-in codec,
# (a) plain, (b) all colour steps and blur 2, (c) a moving, shrinking
# picture; beside ffmpeg rendering the same file with the same filters to
# the same codec (ZMBV, PCM sound, one thread). Targets: (a) at least 10 x
# real time, (b) at least 3 x, every row faster than ffmpeg. With --long,
# the plain render of 30 copies in a row (30 minutes), printing resident
# memory as it goes. Builds in release in build/bench-render.
#   tools/bench-render.sh [--long] [seconds of the source (default 60)]
set -eu
long=
if [ "${1:-}" = --long ]; then long=1; shift; fi
seconds=${1:-60}
frames=$((seconds * 30))
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEMTRA_BENCH_BUILD:-$root/build/bench-render}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMTRA_BENCH=ON -DVEMTRA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target render_bench >/dev/null
bench=$build/bench/editor/render_bench

work=$(mktemp -d /tmp/vemtra-render-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
"$bench" --make "$work/rec.avi" --seconds "$seconds"

scale='scale=854:480:flags=area'
colour='lutrgb=r=val+10:g=val-12:b=val+8,eq=brightness=0.078:contrast=1.3125:saturation=1.234'
moving="scale=w='trunc(854-n*427/$frames)':h='trunc(480-n*240/$frames)':eval=frame:flags=area,pad=854:480:'trunc(n*427/$frames)':'trunc(n*240/$frames)'"
: > "$work/ffmpeg.txt"
run() {
  rtime=$(ffmpeg -nostdin -hide_banner -benchmark -threads 1 -filter_threads 1 -i "$work/rec.avi" -vf "$2" \
            -c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -y "$work/ff_$1.avi" 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
  echo "$1 ${rtime:-0}" >> "$work/ffmpeg.txt"
  rm -f "$work/ff_$1.avi"
}
if [ -z "$long" ]; then
run a_plain "$scale"
run b_colour_steps_blur_2 "$scale,$colour,boxblur=1:1"
run c_motion "$moving"
fi

if [ -n "$long" ]; then
  "$bench" --source "$work/rec.avi" --repeat $((1800 / seconds))
else
  "$bench" --source "$work/rec.avi" --ffmpeg "$work/ffmpeg.txt"
fi
