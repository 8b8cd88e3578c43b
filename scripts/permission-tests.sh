#!/usr/bin/env bash
# Runs the tests of permission rules (read-only folders, files that cannot be removed or read:
# gtest names containing "Permissions") as an unprivileged user. Root may read, write and remove
# anything, so under root those tests skip; this script, run as root, runs them again as the
# user "nobody". Usage: scripts/permission-tests.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
user=nobody

if [ "$(id -u)" != 0 ]; then
  echo "permission tests: not root, they already ran with the suite"
  exit 0
fi
echo "permission tests: the suite ran as root, where they skip; running them as '$user'"

# The user needs to reach the test programs, the orvek binary and the fixtures: give every
# folder above the checkout search permission (no listing) where it lacks it.
dir=$(dirname "$build")
while [ "$dir" != / ]; do
  if ! runuser -u "$user" -- test -x "$dir"; then
    echo "permission tests: allowing '$user' to pass through $dir (o+x)"
    chmod o+x "$dir"
  fi
  dir=$(dirname "$dir")
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chown "$user" "$tmp"

status=0
for program in "$build"/tests/*_tests; do
  [ -x "$program" ] || continue
  runuser -u "$user" -- env TMPDIR="$tmp" HOME="$tmp" QT_QPA_PLATFORM=offscreen \
    "$program" --gtest_filter='*Permissions*' --gtest_brief=1 || status=1
done
exit $status
