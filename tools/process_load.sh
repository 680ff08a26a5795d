#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What being open costs the whole program, as an operator runs it: under Xvfb, inside a
# private network namespace with only loopback up, with the sender in the same namespace.
# Three spells, each measured from outside through /proc (CPU time of every thread from
# schedstat, wake-ups as voluntary context switches, that is times a thread went to
# sleep and was woken again):
#   running, nothing received  after START on 127.0.0.1 and a settling spell
#   show load                  512 universes as a console sends them: the whole set back
#                              to back 44 times a second (22 528 datagrams/s)
#   stopped                    after STOP
# Each is shown beside the figure measured before the program learnt to sleep until there
# is work, with the busiest threads. Last, the same show load goes through
# bench/show_floor, a bare loop that only reads the datagrams and forwards the changed
# universes as the link does (no monitor state, no window): what the system's sockets
# cost at that traffic, the floor under the program's receive and link threads.
#
#   tools/process_load.sh [seconds per spell=10] [universes=512] [sets per second=44]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
spell=${1:-10}
universes=${2:-512}
sets=${3:-44}
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out before after

lumivane_open_window "$out"
app=$LUMIVANE_APP_PID

measured=$app  # the process whose threads a spell measures
threads() {  # "tid name cpu-ns voluntary-switches" per thread
  for task in /proc/"$measured"/task/*; do
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ < "$task/comm")" \
      "$(awk '{print $1}' "$task/schedstat")" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")"
  done | sort
}
spell() {  # title, previous % of a core
  threads > "$before"
  sleep "$spell"
  threads > "$after"
  # Threads that started or ended within the spell count with what they did inside it.
  join -a 2 -e 0 -o 0,2.2,1.3,2.3,1.4,2.4 "$before" "$after" | awk -v s="$spell" -v title="$1" -v was="$2" '
    { cpu = ($4 - $3) / 1e9 / s * 100; w = ($6 - $5) / s
      total_cpu += cpu; total_w += w; line[NR] = sprintf("     %-18s %6.2f %% %8.1f wake-ups/s", $2, cpu, w); key[NR] = w }
    END {
      printf "%-28s %6.2f %% of a core (was %s %%)  %8.1f wake-ups/s\n", title, total_cpu, was, total_w
      n = NR
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (key[j] > key[i]) {
        t = key[i]; key[i] = key[j]; key[j] = t; t = line[i]; line[i] = line[j]; line[j] = t }
      for (i = 1; i <= n && i <= 6; i++) if (key[i] > 0) print line[i]
    }'
}

sleep 2  # start-up done
lumivane_start_on_loopback "$out"
# The scopes fill their history and the squares of the start fade before the window
# has nothing left to draw.
sleep 8
spell "running, nothing received" 1.58

"$LUMIVANE_BUILD/bench/universe_feed" "$universes" $((spell + 4)) burst "$sets" > /dev/null &
feed=$!
lumivane_track "$feed"
sleep 2  # every universe cached, the link and the window at their pace
spell "show load: $universes x $sets Hz" 8.95
wait "$feed" || true
lumivane_untrack "$feed"

lumivane_click "$LUMIVANE_AT_STOP"
sleep 2
spell "stopped" 0

# STOP closed the program's sockets; the floor takes port 6454 in their place.
"$LUMIVANE_BUILD/bench/show_floor" $((spell + 6)) &
measured=$!
lumivane_track "$measured"
sleep 1
"$LUMIVANE_BUILD/bench/universe_feed" "$universes" $((spell + 4)) burst "$sets" > /dev/null &
feed=$!
lumivane_track "$feed"
sleep 2
spell "floor: bare receive, forward" -
wait "$feed" "$measured" || true
lumivane_untrack "$feed"
lumivane_untrack "$measured"
