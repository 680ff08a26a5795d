#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# How often each thread of the program wakes while it sits stopped: under Xvfb, inside a
# private network namespace with only loopback up, it counts every thread's context
# switches over a quiet spell right after start-up and again after a START on 127.0.0.1
# and a STOP (a running spell in between is shown for comparison). Stopped, no thread may
# wake more than once a second.
#
#   tools/idle_wakeups.sh [seconds per spell=10]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
spell=${1:-10}
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out before after

lumivane_open_window "$out"
app=$LUMIVANE_APP_PID

switches() {  # "tid name switches" per thread, voluntary and involuntary together
  for task in /proc/"$app"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ < "$task/comm")" \
      "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$task/status")"
  done | sort
}
failed=0
spell() {  # title, and whether the limit applies
  switches > "$before"
  sleep "$spell"
  switches > "$after"
  echo "-- $1: context switches per thread over $spell s"
  join "$before" "$after" | awk -v s="$spell" '{ n = $5 - $3; printf "   %-8s %-18s %6d  (%.1f/s)\n", $1, $2, n, n / s }'
  local worst
  worst=$(join "$before" "$after" | awk -v s="$spell" '{ n = $5 - $3; if (n > w) w = n } END { printf "%.1f", w / s }')
  echo "   busiest thread: $worst wake-ups/s"
  if [ "$2" = limit ]; then
    if awk -v w="$worst" 'BEGIN { exit !(w <= 1.0) }'; then
      echo "   stopped and idle: at most 1 wake-up/s per thread: met"
    else
      echo "   stopped and idle: at most 1 wake-up/s per thread: NOT met"
      failed=1
    fi
  fi
}

sleep 3  # start-up done
spell "started, stopped" limit
lumivane_start_on_loopback "$out"
sleep 2  # the run's start-up done
spell "running, no traffic (for comparison)" none
lumivane_click "$LUMIVANE_AT_STOP"
sleep 2
spell "after START and STOP" limit
exit "$failed"
