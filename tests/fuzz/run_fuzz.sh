#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (plus AddressSanitizer and UndefinedBehaviorSanitizer)
# in a build folder of their own and fuzzes each named target, every target from a fresh corpus
# made of its committed seeds (tests/fuzz/seeds/TARGET/), so that a run is repeatable.
#
#   bash tests/fuzz/run_fuzz.sh [TARGET...]        (default: every target)
#
# FUZZ_SEED=N     libFuzzer's random seed (default 1)
# FUZZ_RUNS=N     stop each target after N inputs (default: no limit)
# FUZZ_SECONDS=S  stop each target after S seconds (default 60)
# FUZZ_BUILD_DIR  the build folder (default build-fuzz)
# FUZZ_TMPDIR     where the corpora and the targets' scratch folders go (default /dev/shm where
#                 it can be written, else TMPDIR or /tmp): the stores and the shredder flush
#                 every file to disk, which a memory file system makes free.
#
# An input that crashes, hangs or breaks a target's invariant is written to
# FUZZ_BUILD_DIR/artifacts/TARGET/; the run goes on with the next target and ends non-zero.
# Each target's output is kept in FUZZ_BUILD_DIR/logs/TARGET.log. The corpus grown during a run
# is thrown away with its temporary folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
all=(lha_fuzz lha_decode_fuzz container_header_fuzz armour_fuzz decrypt_fuzz settings_fuzz
     address_book_fuzz age_fuzz)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
generator=()
if command -v ninja >/dev/null && [ ! -f "$build/Makefile" ]; then generator=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEKAN_BUILD_TESTS=OFF -DORVEKAN_BUILD_GUI=OFF \
  -DORVEKAN_SANITIZE=ON -DORVEKAN_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
mkdir -p "$build/logs"
if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$build/logs/build.log" 2>&1; then
  tail -n 40 "$build/logs/build.log" >&2
  echo "the fuzz targets do not build (log: $build/logs/build.log)" >&2
  exit 1
fi

limits=(-seed="${FUZZ_SEED:-1}" -max_total_time="${FUZZ_SECONDS:-60}")
if [ -n "${FUZZ_RUNS:-}" ]; then limits+=(-runs="$FUZZ_RUNS"); fi

scratch=${FUZZ_TMPDIR:-}
if [ -z "$scratch" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm; else scratch=${TMPDIR:-/tmp}; fi
fi

failed=()
for target in "${targets[@]}"; do
  seeds="$here/seeds/$target"
  [ -d "$seeds" ] || { echo "no seeds for $target in $seeds" >&2; exit 64; }
  # The corpus and the target's scratch folders live in one temporary folder, removed after the
  # run even when the target was interrupted before its own clean-up.
  run_dir=$(mktemp -d "$scratch/orvekan-fuzz-run-XXXXXX")
  corpus="$run_dir/corpus"
  mkdir "$corpus"
  cp "$seeds"/* "$corpus/"
  artifacts="$build/artifacts/$target"
  mkdir -p "$artifacts"
  max_len=4096
  case "$target" in lha_fuzz | decrypt_fuzz) max_len=16384 ;; esac
  log="$build/logs/$target.log"
  mkdir -p "$build/logs"
  status=0
  TMPDIR="$run_dir" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/tests/fuzz/$target" "${limits[@]}" -max_len="$max_len" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: ${runs:-?} inputs, status $status (log: $log)"
  if [ "$status" -ne 0 ]; then tail -n 40 "$log" >&2; fi
  rm -rf "$run_dir"
  if [ "$status" -ne 0 ]; then failed+=("$target"); fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
