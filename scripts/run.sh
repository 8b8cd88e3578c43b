#!/usr/bin/env bash
# Builds the programs and starts the desktop program Orvekan. With arguments, they go to the
# command-line tool `orvek` instead (also at build/src/cli/orvek after a build).
# ORVEKAN_SKIP_DEPS=1 skips looking for and installing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEKAN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target orvek orvekan

if [ $# -gt 0 ]; then
  exec build/src/cli/orvek "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: start Orvekan from a desktop session, or look at its windows with" >&2
  echo "  bash scripts/render-windows.sh" >&2
  exit 1
fi
exec build/src/app/orvekan
