#!/bin/sh
# The editor's render (two threads: composing, and compressing and
# writing): a 60-second 1296 x 728 30 fps screen recording (ZMBV, 44.1 kHz
# mono) to 854 x 480 with the built-in codec, (a) plain, (b) all colour
# steps and blur 2, (c) three segments joined by two 0.3 s cross-fades, each
# with a moving, shrinking picture; beside ffmpeg rendering the same file
# with the equivalent filters to the same codec (ZMBV, PCM sound, two
# threads, as many as the render uses). Targets: (a) at least 10 x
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
# (c): each third moves from (0, 0, 854, 480) to (427, 240, 427, 240) on a
# black canvas; the thirds overlap by 0.3 s, cross-faded, picture and sound.
third=$((frames / 3))
fade=0.3
seg() {  # seg k: third k of the picture, moving
  echo "[v$1]trim=start_frame=$(($1 * third)):end_frame=$((($1 + 1) * third)),setpts=PTS-STARTPTS,scale=w='trunc(854-n*427/$third)':h='trunc(480-n*240/$third)':eval=frame:flags=area[m$1];color=black:s=854x480:r=30[bg$1];[bg$1][m$1]overlay=x='trunc(n*427/$third)':y='trunc(n*240/$third)':eval=frame:shortest=1,format=bgr0[s$1];[a$1]atrim=start_sample=$(($1 * third * 1470)):end_sample=$((($1 + 1) * third * 1470)),asetpts=PTS-STARTPTS[t$1]"
}
off1=$(printf %.4f "$(echo "$third / 30 - $fade" | bc -l)")
off2=$(printf %.4f "$(echo "2 * $third / 30 - 2 * $fade" | bc -l)")
moving="[0:v]split=3[v0][v1][v2];[0:a]asplit=3[a0][a1][a2];$(seg 0);$(seg 1);$(seg 2);[s0][s1]xfade=transition=fade:duration=$fade:offset=$off1[x1];[x1][s2]xfade=transition=fade:duration=$fade:offset=$off2[vout];[t0][t1]acrossfade=d=$fade[y1];[y1][t2]acrossfade=d=$fade[aout]"
: > "$work/ffmpeg.txt"
run() {
  set -- "$1" "$2" "${3:-}" "$work/rec.avi" "$work/ff_$1.avi"
  if [ -n "$3" ]; then
    out=$(ffmpeg -nostdin -hide_banner -benchmark -threads 2 -filter_threads 2 -filter_complex_threads 2 -i "$4" \
            -filter_complex "$2" -map '[vout]' -map '[aout]' -c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -y "$5" 2>&1)
  else
    out=$(ffmpeg -nostdin -hide_banner -benchmark -threads 2 -filter_threads 2 -i "$4" \
            -vf "$2" -c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -y "$5" 2>&1)
  fi
  rtime=$(echo "$out" | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
  echo "$1 ${rtime:-0}" >> "$work/ffmpeg.txt"
  rm -f "$5"
}
if [ -z "$long" ]; then
run a_plain "$scale"
run b_colour_steps_blur_2 "$scale,$colour,boxblur=1:1"
run c_motion_two_fades "$moving" complex
fi

if [ -n "$long" ]; then
  "$bench" --source "$work/rec.avi" --repeat $((1800 / seconds))
else
  "$bench" --source "$work/rec.avi" --ffmpeg "$work/ffmpeg.txt"
fi
