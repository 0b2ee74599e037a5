#!/bin/sh
# Runs one libFuzzer target for RUZI_FUZZ_SECONDS seconds (default 10), read when the test
# runs, so `RUZI_FUZZ_SECONDS=300 ./build.sh test` fuzzes 300 s a target without a new
# configure. The rest of the arguments go to the target (options, corpus, seed folders).
#   run_fuzzer.sh TARGET ARGS...
set -eu
seconds=${RUZI_FUZZ_SECONDS:-10}
case $seconds in
  '' | *[!0-9]*)
    echo "run_fuzzer.sh: RUZI_FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
    exit 2
    ;;
esac
target=$1
shift
# AddressSanitizer keeps 256 MB of freed memory by default, so a target whose inputs are
# tens of kilobytes touches fresh pages on every run; 16 MB still holds the frees of many
# runs for use-after-free reports. It also unwinds 30 frames at every allocation, most of
# the time of a target that makes many small objects a run (the INI readers); 8, as the
# ci tests keep, still name the caller. Options given by the caller come last and win.
export ASAN_OPTIONS="quarantine_size_mb=16:malloc_context_size=8${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Undefined behaviour is a finding like a crash: the first report ends the run, libFuzzer
# writes the input as an artifact and the test fails (the targets are also built with
# -fno-sanitize-recover=undefined; this covers a check built to recover).
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# libFuzzer stops itself after the time; the outer limit only ends a run that hangs.
exec timeout -k 10 $((seconds + 120)) "$target" -max_total_time="$seconds" "$@"
