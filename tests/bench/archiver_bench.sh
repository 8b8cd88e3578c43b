#!/usr/bin/env bash
# Benchmark of the LHA archiver (not a test): packing and extraction time and compressed size
# against jlha (-lh5-, the size anchor), lhasa (extraction) and gzip -6 (the speed anchor), on a
# text corpus and a binary corpus. Each time is the best of RUNS runs (default 3), wall clock.
#
#   bash tests/bench/archiver_bench.sh [SIZE_MIB]     (default 32 MiB per corpus)
#
# Needs jlha, lhasa, gzip, GNU time (/usr/bin/time) and a C++ tool chain.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
size_mib=${1:-32}
runs=${RUNS:-3}
build="$root/build-archiver-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVEKAN_BUILD_TESTS=OFF -DORVEKAN_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orvekan-lha >/dev/null
tool="$build/src/archiver/orvekan-lha"

# Corpora: log-like text (as in the platform notes) and machine binaries.
awk -v n=$((size_mib * 1024 * 1024)) 'BEGIN { srand(1); s = 0;
  split("INFO WARN ERROR DEBUG", lv, " "); split("auth store engine mail cli archiver", mod, " ");
  while (s < n) { line = sprintf("2026-12-%02d %02d:%02d:%02d.%03d %s [%s] request %d took %d ms user=u%d\n",
    1 + int(rand() * 28), int(rand() * 24), int(rand() * 60), int(rand() * 60), int(rand() * 1000),
    lv[1 + int(rand() * 4)], mod[1 + int(rand() * 6)], int(rand() * 100000), int(rand() * 500), int(rand() * 300));
    printf "%s", line; s += length(line) } }' > "$work/text.log"
truncate -s $((size_mib * 1024 * 1024)) "$work/text.log"
: > "$work/binary.bin"
for f in $(find /usr/bin -maxdepth 1 -type f -size +100k | sort); do
  [ "$(stat -c %s "$work/binary.bin")" -ge $((size_mib * 1024 * 1024)) ] && break
  cat "$f" >> "$work/binary.bin"
done
truncate -s $((size_mib * 1024 * 1024)) "$work/binary.bin"

# best_time CMD...: runs the command RUNS times in $work, prints the best wall time in seconds.
best_time() {
  local best="" t
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e" -o "$work/time.out" "$@" >/dev/null 2>&1
    t=$(tail -1 "$work/time.out")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}
max_rss_kib() { /usr/bin/time -f "%M" -o "$work/rss.out" "$@" >/dev/null 2>&1; tail -1 "$work/rss.out"; }

printf '| corpus | input bytes | tool | compressed bytes | size vs jlha | pack s | MiB/s | extract s (of our archive) |\n'
printf '|---|---:|---|---:|---:|---:|---:|---:|\n'
for corpus in text.log binary.bin; do
  cd "$work"
  in_size=$(stat -c %s "$corpus")
  mib=$(awk -v b="$in_size" 'BEGIN { printf "%.1f", b / 1048576 }')
  rm -f ours.lzh jlha.lzh
  t_ours_a=$(best_time "$tool" a ours.lzh "$corpus")
  t_jlha_a=$(best_time bash -c "rm -f jlha.lzh; jlha aq jlha.lzh $corpus")
  t_gzip=$(best_time bash -c "gzip -6 -c $corpus > out.gz")
  s_ours=$(stat -c %s ours.lzh); s_jlha=$(stat -c %s jlha.lzh); s_gzip=$(stat -c %s out.gz)

  # Every extraction starts from an empty folder (a tool may skip or ask about existing files).
  t_ours_e=$(best_time bash -c "rm -rf x_ours && mkdir x_ours && '$tool' e ours.lzh x_ours/")
  t_lhasa_e=$(best_time bash -c "rm -rf x_lhasa && mkdir x_lhasa && cd x_lhasa && lhasa eq ../ours.lzh")
  t_jlha_e=$(best_time bash -c "rm -rf x_jlha && mkdir x_jlha && cd x_jlha && jlha eq ../ours.lzh")
  for d in x_ours x_lhasa x_jlha; do cmp -s "$corpus" "$d/$corpus" || { echo "MISMATCH after $d" >&2; exit 1; }; done
  rss_a=$(max_rss_kib "$tool" a ours.lzh "$corpus")
  rss_e=$(max_rss_kib "$tool" e ours.lzh x_ours/)

  rate() { awk -v b="$in_size" -v t="$1" 'BEGIN { if (t > 0) printf "%.0f", b / 1048576 / t; else print "-" }'; }
  ratio() { awk -v a="$1" -v b="$s_jlha" 'BEGIN { printf "%+.2f%%", (a - b) * 100 / b }'; }
  printf '| %s (%s MiB) | %s | orvekan a / e | %s | %s | %s | %s | %s |\n' "$corpus" "$mib" "$in_size" "$s_ours" "$(ratio "$s_ours")" "$t_ours_a" "$(rate "$t_ours_a")" "$t_ours_e"
  printf '| | | jlha a / e | %s | 0 | %s | %s | %s |\n' "$s_jlha" "$t_jlha_a" "$(rate "$t_jlha_a")" "$t_jlha_e"
  printf '| | | lhasa e | | | | | %s |\n' "$t_lhasa_e"
  printf '| | | gzip -6 | %s | %s | %s | %s | |\n' "$s_gzip" "$(ratio "$s_gzip")" "$t_gzip" "$(rate "$t_gzip")"
  printf '| | | orvekan peak RSS | pack %s KiB, extract %s KiB | | | | |\n' "$rss_a" "$rss_e"
  rm -rf x_ours x_lhasa x_jlha ours.lzh jlha.lzh out.gz
done
