#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The package as a user meets it on a clean Debian 12: a minimal system made by debootstrap
# in a folder (the host's own apt configuration is left as it is), the .deb built from
# build/ installed there with apt as a user would, beside what a desktop brings (the file
# types, the desktop database, GLib's gio, xdg-utils), which then build their databases by
# trigger as they do on a desktop. Checked there: every library the program needs is
# installed, the menu entry is valid and shows (its TryExec is found), the menu's database
# lists it for pcapng and pcap, GLib and xdg-mime name it the application for both, and a
# recording is known by its content.
#
# It downloads the base system and the program's dependencies (about 150 MB) from the
# Debian mirror, so it is a tool to run by hand, not a CI stage. Needs root (chroot).
#
#   tools/chroot_package_check.sh [FOLDER]   (default: a temporary folder, removed after;
#                                             a FOLDER that already holds a system is reused)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
[ "$(id -u)" -eq 0 ] || { echo "chroot_package_check.sh needs root" >&2; exit 1; }
lumivane_install_packages
lumivane_install_packages debootstrap
lumivane_build

MIRROR=http://deb.debian.org/debian
APP_ID=works.vellora.Lumivane

root=${1:-}
if [ -z "$root" ]; then
  root=$(mktemp -d /tmp/lumivane-chroot.XXXXXX)
  trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$root"' EXIT
else
  trap 'umount "$root/proc" 2>/dev/null || true' EXIT
fi

rm -f "$LUMIVANE_BUILD"/lumivane_*.deb
(cd "$LUMIVANE_BUILD" && cpack -G DEB >"$LUMIVANE_BUILD/cpack.log" 2>&1) ||
  { cat "$LUMIVANE_BUILD/cpack.log" >&2; exit 1; }
debs=("$LUMIVANE_BUILD"/lumivane_*.deb)
echo "== built ${debs[0]##*/}"

if [ ! -f "$root/etc/debian_version" ]; then
  debootstrap --variant=minbase bookworm "$root" "$MIRROR" >"$root.debootstrap.log" 2>&1 ||
    { tail -20 "$root.debootstrap.log" >&2; exit 1; }
  rm -f "$root.debootstrap.log"
fi
echo "== Debian $(cat "$root/etc/debian_version") in $root"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
cp "${debs[0]}" "$root/tmp/lumivane.deb"

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  /tmp/lumivane.deb shared-mime-info desktop-file-utils libglib2.0-bin xdg-utils >"$root/tmp/install.log" 2>&1 ||
  { tail -30 "$root/tmp/install.log" >&2; exit 1; }
echo "== installed with apt: $(in_root dpkg-query -W -f='${Package} ${Version}' lumivane)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
missing=$(in_root ldd /usr/bin/lumivane | grep "not found" || true)
[ -z "$missing" ] || fail "libraries missing: $missing"
entry=/usr/share/applications/$APP_ID.desktop
in_root desktop-file-validate "$entry" || fail "desktop-file-validate"
try_exec=$(sed -n 's/^TryExec=//p' "$root$entry")
in_root sh -c "command -v '$try_exec'" >/dev/null || fail "TryExec=$try_exec is not on the PATH: the menu hides the entry"
! grep -Eq '^(NoDisplay|Hidden)=true' "$root$entry" || fail "the entry is hidden"
echo "== menu entry: valid, TryExec=$try_exec found, in $(sed -n 's/^Categories=//p' "$root$entry")"

for type in application/x-pcapng application/vnd.tcpdump.pcap; do
  grep -q "^$type=.*$APP_ID.desktop" "$root/usr/share/applications/mimeinfo.cache" ||
    fail "the menu database does not list the entry for $type"
done
printf '\x0a\x0d\x0d\x0a\x1c\x00\x00\x00\x4d\x3c\x2b\x1a\x01\x00\x00\x00' >"$root/tmp/recording"
printf '\xd4\xc3\xb2\xa1\x02\x00\x04\x00' >"$root/tmp/show.pcap"
mkdir -p "$root/tmp/home"
desktop=(env HOME=/tmp/home XDG_DATA_DIRS=/usr/local/share:/usr/share)
for case in recording:application/x-pcapng show.pcap:application/vnd.tcpdump.pcap; do
  file=${case%%:*} type=${case#*:}
  found=$(in_root "${desktop[@]}" gio info -a standard::content-type "/tmp/$file" |
          sed -n 's/^ *standard::content-type: //p')
  [ "$found" = "$type" ] || fail "$file is known as '$found', not $type"
  handler=$(in_root "${desktop[@]}" gio mime "$type" 2>&1 | sed -n 's/^Default application for .*: //p')
  [ "$handler" = "$APP_ID.desktop" ] || fail "gio: $type opens with '$handler'"
  handler=$(in_root "${desktop[@]}" xdg-mime query default "$type")
  [ "$handler" = "$APP_ID.desktop" ] || fail "xdg-mime: $type opens with '$handler'"
  echo "== $file: $type, opened by $handler (gio and xdg-mime)"
done
echo "clean Debian 12: the package installs with apt, its menu entry shows and opens pcapng and pcap"
