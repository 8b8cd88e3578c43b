#!/usr/bin/env bash
# Installs, with apt-get, the Debian/Ubuntu packages that are missing:
#
#   bash scripts/install-deps.sh run    what building and running the programs needs
#   bash scripts/install-deps.sh test   that, plus what the test suite adds (test oracles,
#                                       GoogleTest, clang and libFuzzer)
#
# Nothing is installed when every package is present, or when ORVEKAN_SKIP_DEPS=1 is set (the
# build then tells what is missing). Without apt (another distribution) or without root and
# sudo, the script names what to install by hand and stops.
set -euo pipefail

set_name=${1:-run}
case "$set_name" in
  run | test) ;;
  *) echo "usage: bash scripts/install-deps.sh [run|test]" >&2; exit 64 ;;
esac

if [ "${ORVEKAN_SKIP_DEPS:-}" = 1 ]; then
  exit 0
fi

packages=(
  # building: compiler, CMake, and the desktop program's Qt 6 Widgets
  cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  # the age format's cryptography
  libsodium-dev
  # Japanese faces for the windows, and Qt's own texts (file dialog, context menus) in Japanese
  fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n
)
if [ "$set_name" = test ]; then
  packages+=(
    # unit tests and benchmarks
    libgtest-dev googletest libbenchmark-dev
    # test oracles for the LHA archiver and the armour cross-check
    jlha-utils lhasa libarchive-tools python3 locales
    # the age format: the public test vectors come zlib-compressed; the age command is the
    # interoperability oracle
    zlib1g-dev age
    # fuzzing (libFuzzer comes with clang's runtime library package)
    clang
    # the Debian package: dependencies, lint, manual pages (scdoc), PNG icons, the MIME database
    # and the checks of the menu entry and the file type
    dpkg-dev file lintian scdoc librsvg2-bin shared-mime-info desktop-file-utils libglib2.0-bin
  )
fi

manual() {
  echo "Install these packages by hand (Debian/Ubuntu names), or set ORVEKAN_SKIP_DEPS=1 when" >&2
  echo "they are present under other names:" >&2
  echo "  $*" >&2
}

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "No apt on this system: nothing is installed." >&2
  manual "${packages[@]}"
  if [ "$set_name" = test ]; then echo "  and clang's libFuzzer runtime (libclang-rt-N-dev)" >&2; fi
  exit 1
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

# clang's libFuzzer runtime is packaged per clang version (libclang-rt-14-dev on Debian 12).
if [ "$set_name" = test ]; then
  clang_major=""
  if command -v clang >/dev/null; then
    clang_major=$(clang -dumpversion | cut -d. -f1)
  else
    clang_major=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  fi
  if [ -n "$clang_major" ] && apt-cache show "libclang-rt-$clang_major-dev" >/dev/null 2>&1; then
    installed "libclang-rt-$clang_major-dev" || missing+=("libclang-rt-$clang_major-dev")
  fi
fi

# bsdtar needs a UTF-8 locale to read Japanese entry names.
if [ "$set_name" = test ] && ! locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then
  echo "warning: no C.UTF-8 locale; Japanese-name oracle checks may be skipped" >&2
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages, and neither root nor sudo to install them." >&2
    manual "${missing[@]}"
    exit 1
  fi
  sudo=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

