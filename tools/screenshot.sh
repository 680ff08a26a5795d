#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Shows the program as a user sees it: runs it under Xvfb inside a private network
# namespace (only loopback up), optionally drives it with xdotool, and saves a
# screenshot. Usage: tools/screenshot.sh OUT.png [seconds] [xdotool commands...]
# Example: tools/screenshot.sh /tmp/started.png 2 "mousemove 60 110 click 1"
set -euo pipefail
out=${1:?usage: tools/screenshot.sh OUT.png [seconds] [xdotool commands...]}
wait_s=${2:-2}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")/.." && pwd)
exe=${LUMIVANE_EXE:-$here/build/lumivane}
if [ "${LUMIVANE_IN_NETNS:-}" != 1 ]; then
  exec unshare -n -- env LUMIVANE_IN_NETNS=1 LUMIVANE_EXE="$exe" "$0" "$out" "$wait_s" "$@"
fi
ip link set lo up
source "$here/tools/setup.sh"
lumivane_window_session
"$exe" > /tmp/lumivane-screenshot.log 2>&1 &
lumivane_track $!
sleep "$wait_s"
for step in "$@"; do
  # shellcheck disable=SC2086
  xdotool $step
  sleep 1
done
import -window root "$out"
echo "saved $out"
