#!/usr/bin/env bash
# Builds the release package and checks it as a distribution would: lintian
# (no errors, no warnings), the AppStream metadata and the desktop entry.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --package
"$root/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release -DAD9854_BUILD_TESTS=OFF
build="$root/build/release"
(cd "$build" && rm -f ./*.deb && cpack >/dev/null)
deb=$(ls "$build"/*.deb)

staged=$(mktemp -d)
trap 'rm -rf "$staged"' EXIT
dpkg-deb -x "$deb" "$staged"
appstreamcli validate --no-net --pedantic "$staged"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$staged"/usr/share/applications/*.desktop
# The manual pages render without complaint.
for page in "$staged"/usr/share/man/man1/*.1.gz; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $out ]] || { echo "$page: $out" >&2; exit 1; }
done
# Errors and warnings fail. Left as information (lintian -I): the .comment
# section cmake's strip keeps (dh_strip would remove it).
lintian --fail-on error,warning "$deb"
echo "package checks passed: $deb"
