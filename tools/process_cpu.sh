#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# CPU the whole program spends per received datagram, as an operator runs it: under Xvfb,
# inside a private network namespace with only loopback up. It chooses 127.0.0.1, presses
# START, measures the running program idle, then feeds paced ArtDmx round many universes
# (which the external link forwards to its default target, where the feeder listens) and
# reads the process's CPU time from the kernel before and after.
#
#   tools/process_cpu.sh [universes=4096] [datagrams per second=50000] [seconds=10]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
universes=${1:-4096}
rate=${2:-50000}
seconds=${3:-10}
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out feed_out

cpu_ticks() {  # user + system time of every thread of the program, in clock ticks
  awk '{print $14 + $15}' "/proc/$app/stat"
}
ticks_per_second=$(getconf CLK_TCK)

lumivane_open_window "$out"
app=$LUMIVANE_APP_PID
sleep 2
lumivane_start_on_loopback "$out"
sleep 1

before=$(cpu_ticks)
sleep "$seconds"
idle=$(( $(cpu_ticks) - before ))

before=$(cpu_ticks)
"$LUMIVANE_BUILD/bench/universe_feed" "$universes" "$seconds" "$rate" >"$feed_out" || true
busy=$(( $(cpu_ticks) - before ))
sent=$(awk '/^sent:/ {print $2}' "$feed_out")
forwarded=$(awk '/^link universes:/ {print $3}' "$feed_out")
link_datagrams=$(awk '/^link datagrams:/ {print $3}' "$feed_out")

awk -v idle="$idle" -v busy="$busy" -v hz="$ticks_per_second" -v sent="$sent" -v seconds="$seconds" \
    -v universes="$universes" -v forwarded="$forwarded" -v link_datagrams="$link_datagrams" 'BEGIN {
  printf "running idle:          %5.1f %% of a core\n", 100 * idle / hz / seconds
  printf "fed %d datagrams over %d universes in %d s (%d forwarded by the link in %d datagrams)\n", sent, universes, seconds, forwarded, link_datagrams
  printf "running and fed:       %5.1f %% of a core\n", 100 * busy / hz / (seconds + 0.1)
  printf "process CPU per received datagram: %.2f us (%.2f us beyond idle)\n",
         1e6 * busy / hz / sent, 1e6 * (busy - idle) / hz / sent
}'
