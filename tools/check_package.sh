#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package from build/ (as the README's Installing section says) and checks
# it as a distribution would: lintian with no error and no warning, hardening-check on the
# packaged program, and the desktop's databases built from what it unpacks: the menu entry
# listed and opening pcapng and pcap files.
# Reuses build/ as it stands: its optimised build already carries the hardening flags.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
lumivane_install_packages
lumivane_install_packages "${LUMIVANE_PACKAGE_CHECK_PACKAGES[@]}"
lumivane_build

rm -f "$LUMIVANE_BUILD"/lumivane_*.deb
(cd "$LUMIVANE_BUILD" && cpack -G DEB >"$LUMIVANE_BUILD/cpack.log" 2>&1) ||
  { cat "$LUMIVANE_BUILD/cpack.log" >&2; exit 1; }
debs=("$LUMIVANE_BUILD"/lumivane_*.deb)
deb=${debs[0]}
echo "== built ${deb##*/}"

lintian --fail-on error,warning --display-info "$deb"
echo "== lintian: no errors or warnings"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Control-flow protection is compiled in (-fcf-protection), but the binary can only carry the
# mark when every object linked does, and Debian 12's C start-up files (crt1.o) do not.
hardening-check --nocfprotection "$unpacked/usr/bin/lumivane"
"$LUMIVANE_ROOT/tests/install/desktop_database_check.sh" "$unpacked/usr/share" "$unpacked/usr/bin" works.vellora.Lumivane
