#!/usr/bin/env bash
# Times `orvek encrypt` and `orvek decrypt` (binary, text, compressed; the container and the age
# format) beside their peers: cp, cp + fsync, age, age + fsync, age -a, gzip -6 | age, jlha. Each case is run ROUNDS times in
# pairs (ours, then the peer, alternately, so a change in the machine's load hits both alike)
# and reported as medians: wall seconds, the ratio to the peer, CPU seconds (user + sys) and
# peak memory (maximum resident set of the process tree).
#
#   bash tests/bench/pipeline_bench.sh [SIZES_MIB] [ROUNDS]   (default: "256" and 5)
#   COMPRESS_MIB=64 sets the text file of the compressed runs (0 skips them).
#   ORVEK=/path/to/orvek measures that program instead of building this checkout's.
#
# orvek puts every output on the disk (fsync) before it takes its name; cp and age leave it in
# the page cache, so each of them also has a row that ends with the output on the disk. Files
# are made in $BENCH_DIR (default /tmp/orvekan-bench). Not a test: the figures vary with the
# machine and its load; the script prints both.
set -euo pipefail
cd "$(dirname "$0")/../.."

sizes=${1:-256}
rounds=${2:-5}
compress_mib=${COMPRESS_MIB:-64}
dir=${BENCH_DIR:-/tmp/orvekan-bench}
mkdir -p "$dir"

for tool in age age-keygen gzip jlha /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

if [ -n "${ORVEK:-}" ]; then
  orvek=$ORVEK
else
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORVEKAN_BUILD_TESTS=OFF \
    -DORVEKAN_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
  cmake --build build-release -j "$(nproc)" --target orvek >/dev/null
  orvek=$PWD/build-release/src/cli/orvek
fi

export XDG_DATA_HOME=$dir/data
pub=$(echo secret12 | "$orvek" pubpass)
echo secret12 > "$dir/pw"
# One identity for both programs: orvek's own, which age reads too.
[ -f "$XDG_DATA_HOME/orvekan/age-identity.txt" ] || "$orvek" keygen >/dev/null 2>&1
cp "$XDG_DATA_HOME/orvekan/age-identity.txt" "$dir/age.key"
agepub=$(age-keygen -y "$dir/age.key")
out=$dir/out
dec=$out/dec

echo "machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each row: median of $rounds paired runs; CPU = user + sys seconds; peak = maximum resident MiB"

# measure COMMAND...: prints "wall cpu peakKiB" of one run.
measure() {
  sync
  if ! /usr/bin/time -o "$dir/time.out" -f "%e %U %S %M" "$@" >/dev/null 2>"$dir/err.out"; then
    echo "failed: $*" >&2; cat "$dir/err.out" >&2; exit 1
  fi
  tail -n 1 "$dir/time.out" | awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair NAME PEER_NAME 'OURS' 'PEER' [PREPARE]: runs both shell commands ROUNDS times alternately,
# PREPARE (if given) before each run, and prints one row.
pair() {
  local name=$1 peer_name=$2 ours=$3 peer=$4 prepare=${5:-true}
  : > "$dir/ours.txt"; : > "$dir/peer.txt"
  for _ in $(seq "$rounds"); do
    sh -c "$prepare"; measure sh -c "$ours" >> "$dir/ours.txt"
    sh -c "$prepare"; measure sh -c "$peer" >> "$dir/peer.txt"
  done
  local ow oc om pw pc pm
  ow=$(awk '{print $1}' "$dir/ours.txt" | median); oc=$(awk '{print $2}' "$dir/ours.txt" | median)
  om=$(awk '{print $3}' "$dir/ours.txt" | median)
  pw=$(awk '{print $1}' "$dir/peer.txt" | median); pc=$(awk '{print $2}' "$dir/peer.txt" | median)
  pm=$(awk '{print $3}' "$dir/peer.txt" | median)
  awk -v n="$name" -v p="$peer_name" -v ow="$ow" -v oc="$oc" -v om="$om" -v pw="$pw" -v pc="$pc" -v pm="$pm" 'BEGIN {
    printf "| %-24s | %-24s | %7.2f | %7.2f | %6.2f | %7.2f | %7.2f | %7.1f | %7.1f |\n",
      n, p, ow, pw, ow / (pw > 0 ? pw : 0.01), oc, pc, om / 1024, pm / 1024 }'
}

header() {
  printf '| %-24s | %-24s | %7s | %7s | %6s | %7s | %7s | %7s | %7s |\n' "ours" "peer" "ours s" "peer s" "ratio" "ours CPU" "peer CPU" "ours MiB" "peer MiB"
  printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..26})" "$(printf -- '-%.0s' {1..26})" "--------:" "--------:" "-------:" "--------:" "--------:" "--------:" "--------:"
}

enc_bin="rm -f $out/in.CRY; '$orvek' encrypt -y -r '$pub' -o '$out' '$out/in.bin'"
enc_text="rm -f $out/in.TXT; '$orvek' encrypt -y --text -r '$pub' -o '$out' '$out/in.bin'"
dec_bin="rm -f $dec/in.bin; '$orvek' decrypt -y --password-file '$dir/pw' -o '$dec' '$out/in.CRY'"
dec_text="rm -f $dec/in.bin; '$orvek' decrypt -y --password-file '$dir/pw' -o '$dec' '$out/in.TXT'"
age_enc="age -r '$agepub' -o '$out/a.age' '$out/in.bin'"
age_enc_a="age -a -r '$agepub' -o '$out/a.asc' '$out/in.bin'"
age_dec="age -d -i '$dir/age.key' -o '$out/a.dec' '$out/a.age'"
age_dec_a="age -d -i '$dir/age.key' -o '$out/a.dec' '$out/a.asc'"
enc_age="rm -f $out/in.bin.age; '$orvek' encrypt -y --age -r '$agepub' -o '$out' '$out/in.bin'"
enc_age_a="rm -f $out/armour/in.bin.age; '$orvek' encrypt -y --age --text -r '$agepub' -o '$out/armour' '$out/in.bin'"
dec_age="rm -f $dec/in.bin; '$orvek' decrypt -y -o '$dec' '$out/in.bin.age'"
dec_age_a="rm -f $dec/in.bin; '$orvek' decrypt -y -o '$dec' '$out/armour/in.bin.age'"
cp_plain="cp '$out/in.bin' '$out/copy'"
cp_sync="cp '$out/in.bin' '$out/copy' && sync '$out/copy'"
clear_copies="rm -f '$out/copy' '$out/a.dec'"

for mib in $sizes; do
  f=$dir/rand$mib.bin
  [ -f "$f" ] || head -c "${mib}M" /dev/urandom > "$f"
  rm -rf "$out" && mkdir -p "$dec" "$out/armour"
  ln "$f" "$out/in.bin" 2>/dev/null || cp "$f" "$out/in.bin"
  # The inputs the decryptions read, made once.
  sh -c "$enc_bin" >/dev/null; sh -c "$enc_text" >/dev/null
  sh -c "$enc_age" >/dev/null; sh -c "$enc_age_a" >/dev/null
  sh -c "$age_enc"; sh -c "$age_enc_a"
  printf '\n%s MiB of random data\n\n' "$mib"
  header
  pair "cp" "cp + fsync" "$cp_plain" "$cp_sync" "$clear_copies"
  pair "encrypt" "cp + fsync" "$enc_bin" "$cp_sync" "$clear_copies"
  pair "encrypt" "age" "$enc_bin" "$age_enc"
  pair "encrypt" "age + fsync" "$enc_bin" "$age_enc && sync '$out/a.age'"
  pair "encrypt --text" "age -a" "$enc_text" "$age_enc_a"
  pair "encrypt --text" "age -a + fsync" "$enc_text" "$age_enc_a && sync '$out/a.asc'"
  pair "decrypt" "cp + fsync" "$dec_bin" "$cp_sync" "$clear_copies"
  pair "decrypt" "age -d" "$dec_bin" "$age_dec" "$clear_copies"
  pair "decrypt" "age -d + fsync" "$dec_bin" "$age_dec && sync '$out/a.dec'" "$clear_copies"
  pair "decrypt (text)" "age -d -a" "$dec_text" "$age_dec_a" "$clear_copies"
  pair "decrypt (text)" "age -d -a + fsync" "$dec_text" "$age_dec_a && sync '$out/a.dec'" "$clear_copies"
  pair "encrypt --age" "age" "$enc_age" "$age_enc"
  pair "encrypt --age" "age + fsync" "$enc_age" "$age_enc && sync '$out/a.age'"
  pair "encrypt --age --text" "age -a" "$enc_age_a" "$age_enc_a"
  pair "encrypt --age --text" "age -a + fsync" "$enc_age_a" "$age_enc_a && sync '$out/a.asc'"
  pair "decrypt (age)" "age -d" "$dec_age" "$age_dec" "$clear_copies"
  pair "decrypt (age)" "age -d + fsync" "$dec_age" "$age_dec && sync '$out/a.dec'" "$clear_copies"
  pair "decrypt (age armour)" "age -d (armour)" "$dec_age_a" "$age_dec_a" "$clear_copies"
  pair "decrypt (age armour)" "age -d (armour) + fsync" "$dec_age_a" "$age_dec_a && sync '$out/a.dec'" "$clear_copies"
  sh -c "$dec_bin" >/dev/null 2>&1 && cmp "$f" "$dec/in.bin" && echo "(round trip ${mib} MiB binary: identical)"
  sh -c "$dec_text" >/dev/null 2>&1 && cmp "$f" "$dec/in.bin" && echo "(round trip ${mib} MiB text: identical)"
  sh -c "$dec_age" >/dev/null 2>&1 && cmp "$f" "$dec/in.bin" && echo "(round trip ${mib} MiB age: identical)"
  age -d -i "$dir/age.key" "$out/armour/in.bin.age" | cmp "$f" - && echo "(our age armour opened by age: identical)"
  rm -rf "$out"
done

[ "$compress_mib" -gt 0 ] || exit 0
t=$dir/text$compress_mib.txt
if [ ! -f "$t" ]; then
  awk -v n=$((compress_mib * 1048576)) 'BEGIN{srand(1); while (s < n) { l = sprintf("%d-%02d-%02d %05d INFO request id=%d path=/api/v1/item/%d took %d ms\n", 2026, int(rand()*12)+1, int(rand()*28)+1, s % 99991, int(rand()*100000), int(rand()*5000), int(rand()*900)); printf "%s", l; s += length(l) } }' > "$t.full"
  head -c "${compress_mib}M" "$t.full" > "$t" && rm -f "$t.full"
fi
rm -rf "$out" && mkdir -p "$dec"
ln "$t" "$out/in.txt" 2>/dev/null || cp "$t" "$out/in.txt"
printf '\ncompressed, %s MiB of text\n\n' "$compress_mib"
header
pair "encrypt --compress" "gzip -6 | age" \
  "rm -f $out/in.CRY; '$orvek' encrypt -y --compress -r '$pub' -o '$out' '$out/in.txt'" \
  "gzip -6 -c '$out/in.txt' | age -r '$agepub' -o '$out/t.gz.age' && sync '$out/t.gz.age'"
pair "decrypt (compressed)" "age -d | gzip -d" \
  "rm -f $dec/in.txt; '$orvek' decrypt -y --password-file '$dir/pw' -o '$dec' '$out/in.CRY'" \
  "age -d -i '$dir/age.key' '$out/t.gz.age' | gzip -d > '$out/t.dec' && sync '$out/t.dec'"
cmp "$t" "$dec/in.txt" && echo "(round trip compressed: identical)"
(cd "$out" && rm -f j.lzh && jlha aq j.lzh in.txt >/dev/null)
# The container adds 384 bytes around its payload, the LHA archive.
ours=$(( $(stat -c %s "$out/in.CRY") - 384 ))
theirs=$(stat -c %s "$out/j.lzh")
awk -v o="$ours" -v t="$theirs" 'BEGIN { printf "LHA payload: ours %d bytes, jlha -lh5- %d bytes (%+.2f%%)\n", o, t, (o - t) * 100 / t }'
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$out"
