#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Peak resident memory of the program as an operator runs it: under Xvfb, inside a
# private network namespace with only loopback up. It chooses 127.0.0.1 in the address
# list, presses START, feeds ArtDmx for 512 universes from a loopback sender (which also
# checks, on the external link's default target, that all 512 are cached and forwarded),
# opens the hidden game and lets it run, then reads the kernel's high-water mark.
#
#   tools/measure_memory.sh [universes=512] [seconds of feed=8]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
universes=${1:-512}
feed_seconds=${2:-8}
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out

memory() {  # "VmRSS VmHWM" in KiB
  awk '/^VmRSS:/ {rss=$2} /^VmHWM:/ {hwm=$2} END {print rss, hwm}' "/proc/$app/status"
}
report() {
  local rss hwm
  read -r rss hwm < <(memory)
  awk -v what="$1" -v rss="$rss" -v hwm="$hwm" \
    'BEGIN { printf "%-46s RSS %7.1f MiB   peak %7.1f MiB\n", what, rss / 1024, hwm / 1024 }'
}

lumivane_open_window "$out"
app=$LUMIVANE_APP_PID
sleep 2
report "started, stopped"

lumivane_start_on_loopback "$out"

"$LUMIVANE_BUILD/bench/universe_feed" "$universes" "$feed_seconds" &
feed=$!
lumivane_track "$feed"
sleep 3
report "running, $universes universes cached"
lumivane_click "$LUMIVANE_AT_GAME"
xdotool search --sync --onlyvisible --name '^Blinkstorm' >/dev/null
sleep 3
report "running, $universes universes, game open"
if wait "$feed"; then feed_ok=1; else feed_ok=0; fi
lumivane_untrack "$feed"
report "at the end"
read -r _ hwm < <(memory)
awk -v hwm="$hwm" 'BEGIN { printf "peak RSS: %.1f MiB (VmHWM)\n", hwm / 1024 }'
[ "$feed_ok" = 1 ] || { echo "not every universe reached the cache (see above)" >&2; exit 1; }
