#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks an sACN run against a receiver written by others, the OLA daemon. Fetches Debian's
# packages of it, and of the libraries it needs that are not installed, with apt-get download
# and unpacks them with dpkg-deb into build/ola-peer/root: nothing is installed, because
# installing `ola` starts its daemon on every interface of the machine. Then runs the veth
# test OlaPeerBetweenNamespaces in ./test's private network namespace: the daemon as user
# nobody on one end of a veth pair, its E1.31 input patched to the universes sent, and the
# program with a console on the other. Prints the levels the daemon received and how soon it
# let go of a released hold; fails unless the test ran and passed.
#
#   tools/ola_peer_check.sh   (as root, or through sudo)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
# Root makes the network namespaces and starts the daemon as user nobody.
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=LUMIVANE_BUILD "$0" "$@"
folder=$LUMIVANE_BUILD/ola-peer

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

if [ ! -x "$folder/root/usr/bin/olad" ]; then
  apt-cache show ola >/dev/null 2>&1 || apt-get update -qq
  # ola and libola1, and the libraries they depend on that this machine lacks, followed
  # through their own dependencies; not what only an installed daemon needs (its user, its
  # init script, the web interface's JavaScript).
  wanted=()
  queue=(ola libola1)
  while [ ${#queue[@]} -gt 0 ]; do
    package=${queue[0]}
    queue=("${queue[@]:1}")
    if installed "$package" || [[ " ${wanted[*]} " == *" $package "* ]]; then continue; fi
    wanted+=("$package")
    for dependency in $(apt-cache depends --no-recommends --no-suggests "$package" | awk '/Depends: [^<]/ {print $2}'); do
      case $dependency in libjs-*) ;; lib*) queue+=("$dependency") ;; esac
    done
  done
  echo "Unpacking, not installing: ${wanted[*]}"
  rm -rf "$folder"
  mkdir -p "$folder/debs" "$folder/root"
  (cd "$folder/debs" && apt-get download -q "${wanted[@]}")
  for deb in "$folder"/debs/*.deb; do dpkg-deb -x "$deb" "$folder/root"; done
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$LUMIVANE_ROOT/test" -R OlaPeerBetweenNamespaces -V | tee "$log" | grep -E "OLA daemon:|Passed|Failed|Skipped|tests passed" || true
if ! grep -q "\[       OK \] OlaPeerBetweenNamespaces" "$log"; then
  echo "The OLA daemon check did not pass; its output:" >&2
  cat "$log" >&2
  exit 1
fi
