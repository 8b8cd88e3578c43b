#!/usr/bin/env bash
# Times the encrypted-file viewer listing a folder of containers (default 1000, half binary and
# half text armour): the best of five refreshes, headers read and grid filled. Not a test.
#
#   bash tests/bench/viewer_bench.sh [COUNT]
#
# ORVEKAN_BUILD_DIR names the build folder (default: build-viewer-bench, a release build).
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${ORVEKAN_BUILD_DIR:-build-viewer-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEKAN_BUILD_GUI=ON -DORVEKAN_BUILD_BENCH=ON \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target viewer_bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tests/bench/viewer_bench" "${1:-1000}"
