#!/usr/bin/env bash
# Build, test and play the product on Debian 12.
#   ./build.sh          build (preset "dev")
#   ./build.sh test     install what is missing, check the format, build everything once
#                       with warnings as errors, AddressSanitizer and UBSan (preset "ci"),
#                       build the fuzz targets (preset "fuzz", seeded from the ci build's
#                       product folder) and run each for RUZI_FUZZ_SECONDS seconds (default
#                       20), then run every test headless, so the test summary is printed last
#   ./build.sh play     build, generate the product folder and start the product in it;
#                       reuses the "ci" build of ./build.sh test when there is one, else
#                       builds "dev"
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
cmd=${1:-build}

install_packages() {
  local wanted missing=()
  wanted=$(grep -v '^\s*#' .ci/packages.txt | grep -v '^\s*$')
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "build.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

headless_env() {
  export SDL_VIDEODRIVER=offscreen
  export SDL_AUDIODRIVER=dummy
  export ALSOFT_DRIVERS=null
  export QT_QPA_PLATFORM=offscreen
  export LIBGL_ALWAYS_SOFTWARE=1
  export RUZI_HEADLESS=1
  unset DISPLAY WAYLAND_DISPLAY || true
}

jobs=$(nproc)

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs" ${2:+--target $2}
}

format_check() {
  local files
  files=$(git ls-files '*.cpp' '*.hpp' '*.h' '*.c' 2>/dev/null || true)
  [ -z "$files" ] && return 0
  # shellcheck disable=SC2086
  clang-format --dry-run --Werror $files
}

case "$cmd" in
  build)
    install_packages
    build_preset dev
    ;;
  test)
    install_packages
    headless_env
    format_check
    # One build of everything (it also generates the product folder the fuzz targets take
    # their seeds from); every test runs once, under the sanitizers.
    build_preset ci
    build_preset fuzz fuzzers
    if [ -n "$(ctest --preset fuzz -N -L fuzz | grep 'Test *#')" ]; then
      RUZI_FUZZ_SECONDS=${RUZI_FUZZ_SECONDS:-20} ctest --preset fuzz -j "$jobs" -L fuzz
    fi
    # The tests' scratch folders (and the product copies of the end-to-end tests in them)
    # go to a folder of this run in memory when /dev/shm is a tmpfs with room: the programs
    # save their files atomically (fsync, rename), and on a busy disk those waits, not the
    # work, were most of the time of many tests.
    if [ -z "${TMPDIR:-}" ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
      [ "$(df -P -k /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((4 * 1024 * 1024)) ]; then
      TMPDIR=$(mktemp -d /dev/shm/ruzi-tests.XXXXXX)
      export TMPDIR
      trap 'rm -rf "$TMPDIR"' EXIT
    fi
    # The test summary is the last thing printed.
    ctest --preset ci -j "$jobs" --timeout 900
    ;;
  play)
    install_packages
    # An optimised build made by ./build.sh test is brought up to date and used, rather
    # than compiling everything once more in a third preset.
    preset=dev
    if [ -f "$root/build/ci/CMakeCache.txt" ]; then
      preset=ci
      # The ci build carries the sanitizers; a leak report from a system library when the
      # programs end is of no use to a player.
      export ASAN_OPTIONS="detect_leaks=0:intercept_tls_get_addr=0"
    fi
    build_preset "$preset"
    cd "$root/build/$preset/product"
    # The launcher, which runs the menu and the game in turn (the menu's quick race leads
    # to a race and back); without the launcher or the menu, the game alone in its own
    # folder (it reads Ini\ below its current folder).
    if [ -x ./zorer ] && [ -x ./Menu/menu ]; then exec ./zorer
    elif [ -x ./Game/ruzi ]; then cd Game && exec ./ruzi
    else echo "build.sh: nothing to start yet" >&2; exit 1; fi
    ;;
  *)
    echo "usage: $0 [build|test|play]" >&2
    exit 2
    ;;
esac
