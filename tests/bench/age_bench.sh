#!/usr/bin/env bash
# Times the age format in `orvek` against the age command on the same file, both directions,
# binary and armoured, and reports seconds, MiB/s and peak memory of each.
#
#   bash tests/bench/age_bench.sh [SIZE_MIB]     (default: 1024)
#
# Uses the build in $ORVEKAN_BUILD_DIR (default build-release, configured and built here as a
# Release build). Files go to $BENCH_DIR (default /tmp/orvekan-age-bench). Not a test: figures
# vary with the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/../.."

size=${1:-1024}
dir=${BENCH_DIR:-/tmp/orvekan-age-bench}
build=${ORVEKAN_BUILD_DIR:-build-release}
mkdir -p "$dir"
for tool in age age-keygen /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (Debian packages age, time)" >&2; exit 1; }
done

if [ "$build" = build-release ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORVEKAN_BUILD_TESTS=OFF \
    -DORVEKAN_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
  cmake --build build-release -j "$(nproc)" --target orvek >/dev/null
fi
orvek=$PWD/$build/src/cli/orvek

export XDG_DATA_HOME=$dir/data
mkdir -p "$XDG_DATA_HOME/orvekan" "$dir/out"
key=$XDG_DATA_HOME/orvekan/age-identity.txt
[ -f "$key" ] || "$orvek" keygen >/dev/null 2>&1
recipient=$(age-keygen -y "$key")
plain=$dir/plain-$size.bin
[ -f "$plain" ] || head -c "$((size * 1024 * 1024))" /dev/urandom >"$plain"

# run NAME COMMAND...: one line with seconds, MiB/s and peak memory.
run() {
  local name=$1
  shift
  local stats
  stats=$( { /usr/bin/time -f "%e %M" "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -n 1)
  local seconds=${stats% *} kib=${stats#* }
  awk -v n="$name" -v s="$seconds" -v k="$kib" -v m="$size" \
    'BEGIN { printf "%-28s %7.2f s %8.1f MiB/s %8.1f MiB peak\n", n, s, (s > 0 ? m / s : 0), k / 1024 }'
}

echo "age format, $size MiB, $(nproc) processors"
for form in binary armour; do
  flag=()
  text=()
  if [ "$form" = armour ]; then flag=(-a); text=(--text); fi
  rm -f "$dir/out/"*
  run "age encrypt ($form)" age "${flag[@]}" -r "$recipient" -o "$dir/out/theirs.age" "$plain"
  run "orvek encrypt ($form)" "$orvek" encrypt --age "${text[@]}" -r "$recipient" -y -o "$dir/out" "$plain"
  run "age decrypt ($form)" age -d -i "$key" -o "$dir/out/theirs.bin" "$dir/out/theirs.age"
  mv "$dir/out/$(basename "$plain").age" "$dir/out/ours.age"
  run "orvek decrypt ($form)" "$orvek" decrypt -y -o "$dir/out" "$dir/out/ours.age"
  cmp -s "$dir/out/ours" "$plain" || { echo "orvek's round trip differs" >&2; exit 1; }
done
rm -f "$dir/out/"*
