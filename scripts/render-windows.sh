#!/usr/bin/env bash
# Renders every window of the desktop program to PNG files, offscreen, without a display:
# bash scripts/render-windows.sh [output folder]   (default: build/windows)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEKAN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target orvekan-render-windows

out="${1:-build/windows}"
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 QT_FONT_DPI=96 \
  build/src/app/orvekan-render-windows "$out"
echo "PNG files written to $out/"
