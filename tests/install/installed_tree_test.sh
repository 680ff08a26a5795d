#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the build into a temporary prefix and looks at it as a technician's machine
# would: every file in its place, the menu entry and the AppStream file valid, the capture
# file types known and opened by the menu entry, and the
# installed program, started from / as a menu starts it, loading its logo from the prefix.
#
# usage: installed_tree_test.sh <cmake> <build dir> <source assets dir> <application id> <version> <icon size>...
set -euo pipefail
cmake=$1 build=$2 source_assets=$3 app_id=$4 version=$5
shift 5
icon_sizes=("$@")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The physical path: strace below matches the path the program opens, which is canonical.
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
share=$prefix/share

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install into $prefix"; }

# The files, where the desktop and the program look for them.
[ -x "$prefix/bin/lumivane" ] || fail "no executable bin/lumivane"
for picture in icon.ico logo.png; do
  [ -f "$source_assets/$picture" ] || fail "the source tree has no assets/$picture"
done
for picture in "$source_assets"/*.png "$source_assets"/*.ico; do
  cmp -s "$picture" "$share/lumivane/assets/${picture##*/}" ||
    fail "share/lumivane/assets/${picture##*/} is missing or differs from assets/"
done
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no menu entry share/applications/$app_id.desktop"
[ -f "$metainfo" ] || fail "no AppStream file share/metainfo/$app_id.metainfo.xml"

# Each theme icon is a PNG whose header (IHDR width and height, big-endian) says its size.
for size in "${icon_sizes[@]}"; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$icon" ] || fail "no ${size}x${size} theme icon"
  read -r -a header <<<"$(od -An -tu1 -w24 -N24 "$icon")"
  [ "${header[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "the ${size}x${size} icon is not a PNG"
  width=$(((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19]))
  height=$(((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23]))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "the ${size}x${size} icon is ${width}x${height}"
done

# The copyright file, the changelog and the manual page a distribution wants, each carrying
# the one version the build was given.
doc=$share/doc/lumivane
manual=$share/man/man1/lumivane.1.gz
for file in "$doc/copyright" "$doc/changelog.gz" "$manual"; do
  [ -f "$file" ] || fail "no ${file#"$prefix"/}"
done
# Every licence the installed files declare has its text in the copyright file.
for license in Apache-2.0 "$(sed -n 's|^ *<metadata_license>\(.*\)</metadata_license>|\1|p' "$metainfo")"; do
  grep -qx "License: $license" "$doc/copyright" || fail "the copyright file has no $license licence stanza"
done
changelog_version=$(gzip -dc "$doc/changelog.gz" | sed -n '1s/^lumivane (\([^)]*\)) .*/\1/p')
manual_version=$(gzip -dc "$manual" | sed -n 's/^\.TH LUMIVANE 1 [^ ]* "Lumivane \([^"]*\)".*/\1/p')
release_version=$(sed -n 's/^ *<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
for found in "changelog:$changelog_version" "manual page:$manual_version" "AppStream release:$release_version"; do
  [ "${found#*:}" = "$version" ] || fail "the ${found%%:*} says version '${found#*:}', the build $version"
done

# The menu entry names what was installed.
grep -qx "Exec=lumivane %f" "$desktop" || fail "the menu entry does not start lumivane with the file opened"
for type in application/vnd.tcpdump.pcap application/x-pcapng; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the menu entry does not offer to open $type"
done
grep -qx "Icon=$app_id" "$desktop" || fail "the menu entry does not name the theme icon $app_id"

# GNOME and Xfce drop an entry whose TryExec names no program on the PATH: a bare name only.
grep -qx "TryExec=lumivane" "$desktop" || fail "the menu entry's TryExec is not the bare program name"

"$(dirname "$0")/desktop_database_check.sh" "$share" "$prefix/bin" "$app_id" ||
  fail "the desktop's databases do not offer the menu entry for captures"

# desktop-file-validate exits 0 on warnings and hints; an entry that draws any is wrong too.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The whole tree: the component's launchable names a desktop entry that is really there.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

# Started the way a menu starts it: from /, with a bare environment and no display. strace
# lets the program run untouched until it opens the installed logo, which it does while
# building its header, and ends it there with SIGTERM. Opening that file proves that it
# found its assets from its own place and not from the working directory (/ has none).
logo=$share/lumivane/assets/logo.png
mkdir -m 700 "$work/home" "$work/runtime"
cd /
status=0
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
  strace -f -qq -o "$work/trace" -P "$logo" -e trace=openat -e inject=openat:signal=TERM \
  timeout 120 "$prefix/bin/lumivane" >"$work/program.log" 2>&1 || status=$?

if ! grep -Eq "openat\(AT_FDCWD, \"$logo\", [^)]*\) = [0-9]+$" "$work/trace"; then
  echo "--- program output (exit status $status)" >&2
  cat "$work/program.log" >&2
  echo "--- trace" >&2
  cat "$work/trace" >&2
  [ "$status" = 124 ] && fail "the program ran 120 s without opening $logo"
  fail "the program ended (status $status) without opening $logo"
fi
echo "installed tree under $prefix: files, menu entry, AppStream and start from / all good"
