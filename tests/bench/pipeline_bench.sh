#!/usr/bin/env bash
# Times `orvek encrypt` and `orvek decrypt` (binary, text, compressed) against cp, gpg, age and
# openssl on the same files, and reports each time as a ratio to cp, as a ratio to age doing the
# same job (age -r / age -d, binary or with -a for the text form), and the peak memory.
#
#   bash tests/bench/pipeline_bench.sh [SIZES_MIB]     (default: "64 1024")
#
# Files are made in $BENCH_DIR (default /tmp/orvekan-bench); a 64 MiB text file is used for the
# compressed runs. Not a test: figures vary with the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/../.."

sizes=${1:-"64 1024"}
dir=${BENCH_DIR:-/tmp/orvekan-bench}
mkdir -p "$dir"

need=()
for p in gnupg age openssl time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DORVEKAN_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-release -j "$(nproc)" --target orvek >/dev/null
orvek=$PWD/build-release/src/cli/orvek

export XDG_DATA_HOME=$dir/data
export GNUPGHOME=$dir/gnupg
mkdir -p "$GNUPGHOME" && chmod 700 "$GNUPGHOME"
pub=$(echo secret12 | "$orvek" pubpass)
echo secret12 > "$dir/pw"
[ -f "$dir/age.key" ] || age-keygen -o "$dir/age.key" 2>/dev/null
agepub=$(age-keygen -y "$dir/age.key")

# run NAME COMMAND...: prints seconds and peak KiB
run() {
  local name=$1; shift
  sync
  /usr/bin/time -o "$dir/time.out" -f "%e %M" "$@" >/dev/null 2>&1 || echo "(failed: $name)" >&2
  echo "$name|$(tail -n 1 "$dir/time.out")"
}

printf '%-28s %10s %10s %10s %12s\n' "case" "seconds" "x cp" "x age" "peak MiB"
for mib in $sizes; do
  f=$dir/rand$mib.bin
  [ -f "$f" ] || head -c "${mib}M" /dev/urandom > "$f"
  rm -rf "$dir/out" && mkdir -p "$dir/out"
  results=()
  results+=("$(run "cp ${mib}MiB" cp "$f" "$dir/out/copy")")
  # orvek puts each output on the disk before it takes its name; cp and age leave it in the
  # page cache. This row is the copy that ends on the disk as well.
  results+=("$(run "cp+sync ${mib}MiB" sh -c "cp '$f' '$dir/out/copy2' && sync '$dir/out/copy2'")")
  results+=("$(run "orvek enc bin ${mib}MiB" "$orvek" encrypt -y -r "$pub" -o "$dir/out" "$f")")
  mkdir -p "$dir/out/dec"
  results+=("$(run "orvek dec bin ${mib}MiB" "$orvek" decrypt -y --password-file "$dir/pw" -o "$dir/out/dec" "$dir/out/rand$mib.CRY")")
  results+=("$(run "orvek enc text ${mib}MiB" "$orvek" encrypt -y --text -r "$pub" -o "$dir/out" "$f")")
  results+=("$(run "orvek dec text ${mib}MiB" "$orvek" decrypt -y --password-file "$dir/pw" -o "$dir/out/dec" "$dir/out/rand$mib.TXT")")
  results+=("$(run "gpg aes256 ${mib}MiB" gpg --batch --yes --pinentry-mode loopback --passphrase x --symmetric --cipher-algo AES256 --compress-algo none -o "$dir/out/g.gpg" "$f")")
  results+=("$(run "age enc ${mib}MiB" age -r "$agepub" -o "$dir/out/a.age" "$f")")
  results+=("$(run "age dec ${mib}MiB" age -d -i "$dir/age.key" -o "$dir/out/a.dec" "$dir/out/a.age")")
  results+=("$(run "age -a enc ${mib}MiB" age -a -r "$agepub" -o "$dir/out/a.asc" "$f")")
  results+=("$(run "age -a dec ${mib}MiB" age -d -i "$dir/age.key" -o "$dir/out/a.dec" "$dir/out/a.asc")")
  results+=("$(run "openssl aes-256-ctr ${mib}MiB" openssl enc -aes-256-ctr -pbkdf2 -pass pass:x -in "$f" -out "$dir/out/o.enc")")
  secs() { for r in "${results[@]}"; do [ "${r%%|*}" = "$1" ] && echo "${r#*|}" | awk '{print $1}'; done; return 0; }
  cpsec=$(secs "cp ${mib}MiB")
  for r in "${results[@]}"; do
    name=${r%%|*}
    sec=$(echo "${r#*|}" | awk '{print $1}'); kb=$(echo "${r#*|}" | awk '{print $2}')
    # The age run doing the same job as this one, if any.
    case $name in
      "orvek enc bin"*) peer=$(secs "age enc ${mib}MiB") ;;
      "orvek dec bin"*) peer=$(secs "age dec ${mib}MiB") ;;
      "orvek enc text"*) peer=$(secs "age -a enc ${mib}MiB") ;;
      "orvek dec text"*) peer=$(secs "age -a dec ${mib}MiB") ;;
      *) peer="" ;;
    esac
    awk -v n="$name" -v s="$sec" -v c="$cpsec" -v a="$peer" -v k="$kb" 'BEGIN {
      printf "%-28s %10s %10.2f %10s %12.1f\n", n, s, s / (c + 0.001), a == "" ? "-" : sprintf("%.2f", s / (a + 0.001)), k / 1024 }'
  done
  cmp "$f" "$dir/out/dec/rand$mib.bin" >/dev/null && echo "(round trip ${mib}MiB: identical)"
  rm -rf "$dir/out"
done

t=$dir/text64.txt
if [ ! -f "$t" ]; then
  awk 'BEGIN{srand(1); while (n < 67108864) { s = sprintf("%d-%02d-%02d %05d INFO request id=%d path=/api/v1/item/%d took %d ms\n", 2026, int(rand()*12)+1, int(rand()*28)+1, n % 99991, int(rand()*100000), int(rand()*5000), int(rand()*900)); printf "%s", s; n += length(s) } }' > "$t.full"
  head -c 64M "$t.full" > "$t" && rm -f "$t.full"
fi
mkdir -p "$dir/out/dec"
printf '\ncompressed, 64 MiB text\n'
for r in "$(run "cp text" cp "$t" "$dir/out/copy")" \
         "$(run "gzip -6 text" sh -c "gzip -6 -c '$t' > '$dir/out/t.gz'")" \
         "$(run "orvek enc compress" "$orvek" encrypt -y --compress -r "$pub" -o "$dir/out" "$t")" \
         "$(run "orvek dec compress" "$orvek" decrypt -y --password-file "$dir/pw" -o "$dir/out/dec" "$dir/out/text64.CRY")"; do
  echo "${r%%|*}: ${r#*|} (seconds, peak KiB)"
done
ls -l "$t" "$dir/out/text64.CRY" | awk '{print $5, $NF}'
cmp "$t" "$dir/out/dec/text64.txt" && echo "(round trip text: identical)"
rm -rf "$dir/out"
