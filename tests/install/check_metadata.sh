#!/usr/bin/env bash
# The desktop metadata as the package ships it.
# Usage: check_metadata.sh METAINFO DESKTOP_FILE DEBIAN_CHANGELOG VERSION APPSTREAM_ID
#
# The metainfo file passes appstreamcli validate (offline) and the desktop file
# desktop-file-validate; the metainfo's id is the one it is installed under and
# its newest release, like the package's changelog, is the project's VERSION.
# Each difference is named; any fails the test.
set -euo pipefail
metainfo=$1 desktop=$2 changelog=$3 version=$4 id=$5
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects $metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"

metainfo_id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$metainfo_id" = "$id" ] || fail "$metainfo has id '$metainfo_id', it is installed as '$id'"
release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
[ "$release" = "$version" ] || fail "$metainfo's newest release is '$release', the project is $version"
packaged=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$changelog")
[ "$packaged" = "$version" ] || fail "$changelog's newest entry is '$packaged', the project is $version"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ "$launchable" = "$(basename "$desktop")" ] || fail "$metainfo launches '$launchable', the desktop file is $(basename "$desktop")"

# A file manager opens a GPX file with Tarvik, and hands it every file chosen.
grep -qx 'Exec=Tarvik %F' "$desktop" || fail "$desktop does not start Tarvik with the files (%F)"
grep -qx 'MimeType=application/gpx+xml;' "$desktop" || fail "$desktop does not name the GPX type"
grep -q '<mediatype>application/gpx+xml</mediatype>' "$metainfo" || fail "$metainfo does not provide the GPX type"

[ "$failures" -eq 0 ] || exit 1
echo "metainfo $id and $(basename "$desktop") valid; version $version in metainfo and changelog"
