#!/usr/bin/env bash
# Builds the Debian package orvekan_<version>_<arch>.deb in build-package/ (ORVEKAN_PACKAGE_DIR
# picks another folder) and prints its path. With --check it then checks the package as a user
# would meet it: lintian finds no error and no warning, and the programs run from the package
# unpacked into a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/package.sh [--check]" >&2; exit 64 ;;
esac

dir=${ORVEKAN_PACKAGE_DIR:-build-package}

# Debian's optimisation and hardening flags, as a Debian package build takes them, with every
# hardening feature on; the build type None adds none of CMake's own. The preprocessor flags
# (_FORTIFY_SOURCE) go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DORVEKAN_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/orvekan_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
debs=("$dir"/orvekan_*.deb)
deb=${debs[0]}
echo "$deb"
[ "$check" -eq 1 ] || exit 0

echo "== lintian"
# Warnings fail the check as errors do; the package's own overrides say why each one it keeps
# is right for it.
lintian --fail-on error,warning --display-info "$deb"

echo "== the package's files"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/orvek ./usr/bin/orvekan \
    ./usr/share/applications/orvekan.desktop ./usr/share/mime/packages/orvekan.xml \
    ./usr/share/icons/hicolor/scalable/apps/orvekan.svg \
    ./usr/share/icons/hicolor/48x48/apps/orvekan.png \
    ./usr/share/icons/hicolor/48x48/mimetypes/application-x-orvekan-container.png \
    ./usr/share/man/man1/orvek.1.gz ./usr/share/man/ja/man1/orvek.1.gz \
    ./usr/share/man/man1/orvekan.1.gz ./usr/share/man/ja/man1/orvekan.1.gz \
    ./usr/share/bash-completion/completions/orvek \
    ./usr/share/doc/orvekan/copyright ./usr/share/doc/orvekan/changelog.gz; do
  grep -qx -- "$path" <<<"$listing" || { echo "missing from the package: $path" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q 'fonts-ipafont-gothic' <<<"$depends" || { echo "no Japanese font dependency" >&2; exit 1; }
grep -q 'libqt6widgets6' <<<"$depends" || { echo "no Qt dependency from dpkg-shlibdeps" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"

echo "== the menu entry"
desktop-file-validate "$scratch/root/usr/share/applications/orvekan.desktop"

echo "== the programs, run from the unpacked package"
mkdir -m 700 "$scratch/data"
XDG_DATA_HOME="$scratch/data" "$scratch/root/usr/bin/orvek" demo
# No display: the version must come without one.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/root/usr/bin/orvekan" --version

echo "== the file type, as the desktop's file managers see it (shared-mime-info through GIO)"
share="$scratch/root/usr/share"
XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$share/mime"
container="$scratch/data/orvekan/demo/メモ.CRY"
cp "$container" "$scratch/named.cry"
cp "$container" "$scratch/no-extension"
printf 'Cryptography notes\n' >"$scratch/notes.txt"
# file, and the type it must get: by name, by the magic "Cryp" alone, and a text file that
# merely starts like one
for case in "named.cry application/x-orvekan-container" \
    "no-extension application/x-orvekan-container" "notes.txt text/plain"; do
  read -r file expected <<<"$case"
  type=$(XDG_DATA_DIRS="$share:/usr/share" gio info -a standard::content-type "$scratch/$file" |
    sed -n 's/^ *standard::content-type: //p')
  echo "$file: $type"
  [ "$type" = "$expected" ] || { echo "$file: expected $expected" >&2; exit 1; }
done
echo "package check passed: $deb"
