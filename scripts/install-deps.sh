#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building and testing need, when missing.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  libgtest-dev googletest libbenchmark-dev
  # the desktop program: Qt 6 Widgets, and Japanese faces for its windows
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-ipafont-gothic fonts-ipafont-mincho
  # test oracles for the LHA archiver and the armour cross-check
  jlha-utils lhasa libarchive-tools python3 locales
  # fuzzing the LHA archiver (libFuzzer)
  clang libclang-rt-14-dev
  # the Debian package: dependencies, lint, manual pages (scdoc), PNG icons, the MIME database
  # and the checks of the menu entry and the file type
  dpkg-dev file lintian scdoc librsvg2-bin shared-mime-info desktop-file-utils libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# bsdtar needs a UTF-8 locale to read Japanese entry names.
if ! locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then
  echo "warning: no C.UTF-8 locale; Japanese-name oracle checks may be skipped" >&2
fi
