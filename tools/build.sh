#!/usr/bin/env bash
# Builds into the checkout's build/ folder.
#   tools/build.sh win    the Windows programs and the product folder build/win/Vemtra
#   tools/build.sh test   the native tests with sanitizers (build/test), after win
#   tools/build.sh fuzz   the fuzz targets with clang (build/fuzz)
#   tools/build.sh tsan   the render's tests under ThreadSanitizer (build/tsan)
#   tools/build.sh bench  the benchmarks, optimised (build/bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VEMTRA_JOBS:-2}

# Several checkouts on one machine share compiled objects through ccache:
# paths below the checkout are made relative, so the same source compiles to
# the same cache entry wherever it is checked out.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure_and_build() {
  local dir=$1; shift
  set -- "$@" "${launcher[@]}"
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  else
    cmake "$dir" "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  fi
  cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1 || { tail -n 60 "$dir.build.log"; exit 1; }
}

mkdir -p "$root/build"
case ${1:-win} in
  win)
    configure_and_build "$root/build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release
    echo "product folder: $root/build/win/Vemtra" ;;
  test)
    configure_and_build "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DVEMTRA_SANITIZE=ON \
      -DVEMTRA_WIN_BUILD_DIR="$root/build/win" ;;
  fuzz)
    configure_and_build "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DVEMTRA_TESTS=OFF -DVEMTRA_FUZZ=ON ;;
  tsan)
    # The render's tests under ThreadSanitizer: its thread, the writer's
    # threads and a stand-in for the window's thread (only editor_core_test).
    dir=$root/build/tsan
    mkdir -p "$dir"
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
      -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread "${launcher[@]}" >"$dir.configure.log" 2>&1 \
      || { cat "$dir.configure.log"; exit 1; }
    cmake --build "$dir" -j "$jobs" --target editor_core_test >"$dir.build.log" 2>&1 || { tail -n 60 "$dir.build.log"; exit 1; } ;;
  bench)
    configure_and_build "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DVEMTRA_TESTS=OFF -DVEMTRA_BENCH=ON ;;
  *) echo "usage: tools/build.sh win|test|tsan|fuzz|bench" >&2; exit 2 ;;
esac
