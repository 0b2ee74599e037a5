#!/usr/bin/env bash
# Build, test and play the product on Debian 12.
#   ./build.sh          build (preset "dev")
#   ./build.sh test     install what is missing, check the format, build everything once
#                       with warnings as errors, AddressSanitizer and UBSan (preset "ci"),
#                       build the fuzz targets (preset "fuzz", seeded from the ci build's
#                       product folder) and run each for RUZI_FUZZ_SECONDS seconds (default
#                       10), then run every test headless; the test summary and then the
#                       time of each stage (also when one fails) are printed last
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

# The stages of ./build.sh test and their times, printed when the script ends, also when a
# stage fails, so a slow or failed run shows where its time went. CPU is the user and system
# time of the programs the stage ran (and of the programs they ran): on a shared machine it
# shows the work apart from the waiting.
stage_names=()
stage_lines=()
stage_name=""
stage_start=0
stage_cpu_start=0

# The user and system time of the script's children that have ended (and theirs), in
# hundredths of a second: fields 16 and 17 of the shell's /proc stat line, read through $$,
# which names the script's own shell in a command substitution too.
children_cpu_centiseconds() {
  local stat fields
  stat=$(cat /proc/$$/stat 2>/dev/null) || { echo 0; return; }
  read -r -a fields <<<"${stat##*) }"
  # After the name: state is field 3, so cutime (16) and cstime (17) are entries 13 and 14.
  echo $(((fields[13] + fields[14]) * 100 / clock_ticks))
}
clock_ticks=$(getconf CLK_TCK 2>/dev/null || echo 100)

format_duration() {
  local s=$1
  if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

stage_end() {
  local outcome=${1:-} wall cpu
  [ -z "$stage_name" ] && return 0
  wall=$((SECONDS - stage_start))
  cpu=$((($(children_cpu_centiseconds) - stage_cpu_start) / 100))
  stage_lines+=("$(printf '  %-12s %9s  %9s CPU%s' "$stage_name" "$(format_duration "$wall")" \
    "$(format_duration "$cpu")" "${outcome:+  $outcome}")")
  stage_name=""
}

stage() {
  stage_end
  stage_name=$1
  stage_names+=("$1")
  stage_start=$SECONDS
  stage_cpu_start=$(children_cpu_centiseconds)
}

print_stage_times() {
  local status=$1 line
  [ ${#stage_names[@]} -eq 0 ] && return 0
  if [ "$status" -ne 0 ]; then stage_end "failed (exit code $status)"; else stage_end; fi
  echo
  echo "build.sh test: time of each stage (wall, then CPU of its programs)"
  for line in "${stage_lines[@]}"; do echo "$line"; done
  printf '  %-12s %9s\n' total "$(format_duration "$SECONDS")"
}

# Runs when the script ends, however it ends: the stage times and the removal of the tests'
# scratch folder in memory.
tests_tmpdir=""
on_exit() {
  local status=$?
  print_stage_times "$status"
  [ -n "$tests_tmpdir" ] && rm -rf "$tests_tmpdir"
  return "$status"
}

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
    trap on_exit EXIT
    stage install
    install_packages
    headless_env
    stage format
    format_check
    # One build of everything (it also generates the product folder the fuzz targets take
    # their seeds from); every test runs once, under the sanitizers.
    stage "ci build"
    build_preset ci
    stage "fuzz build"
    build_preset fuzz fuzzers
    stage "fuzz runs"
    if [ -n "$(ctest --preset fuzz -N -L fuzz | grep 'Test *#')" ]; then
      RUZI_FUZZ_SECONDS=${RUZI_FUZZ_SECONDS:-10} ctest --preset fuzz -j "$jobs" -L fuzz
    fi
    stage tests
    # The tests' scratch folders (and the product copies of the end-to-end tests in them)
    # go to a folder of this run in memory when /dev/shm is a tmpfs with room: the programs
    # save their files atomically (fsync, rename), and on a busy disk those waits, not the
    # work, were most of the time of many tests.
    if [ -z "${TMPDIR:-}" ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
      [ "$(df -P -k /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((4 * 1024 * 1024)) ]; then
      TMPDIR=$(mktemp -d /dev/shm/ruzi-tests.XXXXXX)
      export TMPDIR
      tests_tmpdir=$TMPDIR
    fi
    # The test summary, then the stage times (on_exit), are the last things printed.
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
