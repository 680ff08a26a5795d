#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The desktop's databases as a stock Debian 12 builds them, from the system's own file types
# (freedesktop.org.xml only: no other package's capture types) and what an installation
# brings: a recording and a classic capture are known by their names and by their contents,
# and the menu entry is the application that opens both, as GNOME, Xfce and KDE ask GLib and
# shared-mime-info. Used on the installed tree (the suite) and on the unpacked package
# (tools/check_package.sh).
#
# usage: desktop_database_check.sh <share dir> <bin dir> <application id>
set -euo pipefail
share=$1 bin=$2 app_id=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
mkdir -p "$data/mime/packages" "$data/applications" "$work/home"
cp /usr/share/mime/packages/freedesktop.org.xml "$share"/mime/packages/*.xml "$data/mime/packages/"
cp "$share/applications/$app_id.desktop" "$data/applications/"
update-mime-database "$data/mime" >"$work/update.log" 2>&1 ||
  { cat "$work/update.log" >&2; fail "update-mime-database refused the installed file types"; }
update-desktop-database "$data/applications" >"$work/update.log" 2>&1 ||
  { cat "$work/update.log" >&2; fail "update-desktop-database"; }
for type in application/x-pcapng application/vnd.tcpdump.pcap; do
  grep -q "^$type=.*$app_id.desktop" "$data/applications/mimeinfo.cache" ||
    fail "the menu database does not list the entry for $type"
done

# The first bytes of each: a pcapng Section Header Block (little-endian), and the file
# headers of pcap with microsecond stamps and, big-endian, with nanosecond stamps.
printf '\x0a\x0d\x0d\x0a\x1c\x00\x00\x00\x4d\x3c\x2b\x1a\x01\x00\x00\x00' >"$work/no-extension"
cp "$work/no-extension" "$work/show.pcapng"
printf '\xd4\xc3\xb2\xa1\x02\x00\x04\x00' >"$work/show.pcap"
printf '\xa1\xb2\x3c\x4d\x00\x02\x00\x04' >"$work/nanoseconds"
# GLib leaves out an entry whose TryExec it cannot find on the PATH.
desktop=(env -i PATH="$bin:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/home/share"
         XDG_DATA_DIRS="$data" XDG_CONFIG_DIRS="$work/no-config")
for case in show.pcapng:application/x-pcapng no-extension:application/x-pcapng \
            show.pcap:application/vnd.tcpdump.pcap nanoseconds:application/vnd.tcpdump.pcap; do
  file=${case%%:*} type=${case#*:}
  found=$("${desktop[@]}" gio info -a standard::content-type "$work/$file" | sed -n 's/^ *standard::content-type: //p')
  [ "$found" = "$type" ] || fail "$file is known as '$found', not $type"
done
for type in application/x-pcapng application/vnd.tcpdump.pcap; do
  handler=$("${desktop[@]}" gio mime "$type" 2>&1 | sed -n 's/^Default application for .*: //p')
  [ "$handler" = "$app_id.desktop" ] || fail "$type opens with '$handler', not $app_id.desktop"
done
echo "desktop databases: the menu entry opens pcapng and pcap, known by name and by content"
