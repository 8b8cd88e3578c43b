#!/usr/bin/env bash
# Renders every window of the desktop program to PNG files, offscreen, without a display:
# bash scripts/render-windows.sh [output folder]   (default: <build>/windows)
# ORVEKAN_BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
build="${ORVEKAN_BUILD_DIR:-build}"
cmake -S . -B "$build" -DORVEKAN_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target orvekan-render-windows

out="${1:-$build/windows}"
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 QT_FONT_DPI=96 \
  "$build/src/app/orvekan-render-windows" "$out"
echo "PNG files written to $out/"
