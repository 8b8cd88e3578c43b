#!/usr/bin/env bash
# Times the encrypted-file viewer listing folders of containers (default 10000 and 100000, half
# binary and half text armour) and the batch selection taking 1000 and 10000 files: time to rows
# and the window thread's longest stall. Not a test.
#
#   bash tests/bench/viewer_bench.sh [COUNT...]
#
# ORVEKAN_BUILD_DIR names the build folder (default: build-viewer-bench, a release build).
set -euo pipefail
cd "$(dirname "$0")/../.."

build="${ORVEKAN_BUILD_DIR:-build-viewer-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEKAN_BUILD_GUI=ON -DORVEKAN_BUILD_BENCH=ON \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target viewer_bench picker_bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tests/bench/viewer_bench" "$@"
QT_QPA_PLATFORM=offscreen "$build/tests/bench/picker_bench"
