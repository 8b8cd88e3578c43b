#!/usr/bin/env bash
# Builds everything and runs the whole test suite: once in an optimised build, a short seeded
# fuzz run of every reader of outside input, the suite once more under AddressSanitizer +
# UndefinedBehaviorSanitizer, and the tests of the threaded parts under ThreadSanitizer.
# Ninja and ccache are used when present. With CI=true compiler warnings are errors.
# ORVEKAN_SKIP_DEPS=1 skips looking for and installing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc)
options=()
if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ "${CI:-}" = true ]; then options+=(-DORVEKAN_WERROR=ON); else options+=(-DORVEKAN_WERROR=OFF); fi

# Configures a build folder: Ninja when present, unless the folder was made with Makefiles.
configure() {
  local dir=$1
  shift
  local generator=()
  if command -v ninja >/dev/null && [ ! -f "$dir/Makefile" ]; then generator=(-G Ninja); fi
  cmake -S . -B "$dir" "${generator[@]}" "${options[@]}" "$@"
}

# scripts/run.sh shares this folder with the tests switched off: switch them on again, and
# let a run that finds no test fail rather than pass.
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEKAN_BUILD_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
bash scripts/permission-tests.sh build

# Each reader from its committed seeds, with a fixed libFuzzer seed (clang + libFuzzer).
FUZZ_SEED=1 FUZZ_RUNS=1500 FUZZ_SECONDS=20 bash tests/fuzz/run_fuzz.sh

# The Debian package, checked as a user meets it (lintian, unpacked, the programs run).
bash scripts/package.sh --check

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DORVEKAN_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs" -L sanitize

# The parts that run threads (the cipher's helper threads, the windows' job thread and the
# questions it passes to the window thread, the command-line tool's runs) under ThreadSanitizer.
# Only their three test programs are built; tests/tsan.supp says what it leaves out and why.
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEKAN_SANITIZE_THREAD=ON
cmake --build build-tsan -j "$jobs" --target engine_tests cli_tests screens_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" -L '^(engine|cli|screens)$'
