#!/usr/bin/env bash
# Builds the archiver's libFuzzer target with clang (plus AddressSanitizer and
# UndefinedBehaviorSanitizer) in its own build folder and fuzzes extraction and renaming,
# seeded with the archives of tests/fixtures/lha.
#
#   bash tests/archiver/fuzz/run_fuzz.sh [SECONDS] [BUILD_DIR]
#
# TARGET=lha_decode_fuzz fuzzes the decoder alone (seeded with the -lh5- data of the fixtures);
# the default target, lha_fuzz, takes whole archives. SECONDS defaults to 60. With FUZZ_RUNS=N
# in the environment the run is seeded (-seed=1) and stops after N inputs (or SECONDS, whichever
# comes first), as the test script uses it. Crashes are written to BUILD_DIR/TARGET-artifacts/
# and end the run with a non-zero status; the grown corpus is kept in BUILD_DIR/TARGET-corpus/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-archiver-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVEKAN_BUILD_TESTS=OFF -DORVEKAN_BUILD_GUI=OFF -DORVEKAN_SANITIZE=ON -DORVEKAN_ARCHIVER_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
target=${TARGET:-lha_fuzz}
cmake --build "$build" -j "$(nproc)" --target "$target" >/dev/null

corpus="$build/$target-corpus"
artifacts="$build/$target-artifacts"
mkdir -p "$corpus" "$artifacts"
if [ "$target" = lha_fuzz ]; then
  cp "$root"/tests/fixtures/lha/*.lzh "$corpus/"
else
  # Method byte 0 (-lh5-), the fixture's size, then jlha's -lh5- data behind its level-2 header.
  python3 - "$root/tests/fixtures/lha/level3_lh5.lzh" "$corpus/seed" <<'PY'
import sys
a = open(sys.argv[1], "rb").read()
total = int.from_bytes(a[24:28], "little")
comp = int.from_bytes(a[7:11], "little")
orig = int.from_bytes(a[11:15], "little")
open(sys.argv[2], "wb").write(bytes([0]) + orig.to_bytes(3, "little") + a[total:total + comp])
PY
fi

limits=()
if [ -n "${FUZZ_RUNS:-}" ]; then limits=(-seed=1 -runs="$FUZZ_RUNS"); fi

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/src/archiver/$target" "${limits[@]}" -max_total_time="$seconds" -max_len=16384 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus"
