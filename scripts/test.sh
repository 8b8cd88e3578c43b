#!/usr/bin/env bash
# Builds everything and runs the whole test suite: once in an optimised build, and once more
# under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
bash scripts/permission-tests.sh build

# A short, seeded fuzz run of the archiver's extraction and renaming (clang + libFuzzer).
FUZZ_RUNS=4000 bash tests/archiver/fuzz/run_fuzz.sh 60

# The Debian package, checked as a user meets it (lintian, unpacked, the programs run).
bash scripts/package.sh --check

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORVEKAN_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L sanitize
