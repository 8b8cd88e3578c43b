#!/usr/bin/env bash
# Builds the program and runs it. Arguments are passed on to the command-line tool `orvek`;
# without arguments a short demonstration encrypts and decrypts a sample text.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEKAN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target orvek

if [ $# -gt 0 ]; then
  exec build/src/cli/orvek "$@"
fi
exec build/src/cli/orvek demo
