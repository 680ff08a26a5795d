#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The program ended as a session ends it, run as a user runs it (a private X server, START
# on 127.0.0.1, Art-Net arriving, "Record" pressed from the keyboard): SIGTERM (logout,
# shutdown, kill), SIGHUP (its terminal closed) and SIGINT (Ctrl+C) each leave the recording
# whole under its name, read back by the program's reader and by tshark, and the program
# exits 0; a second signal right after the first ends it at once; SIGKILL leaves the hidden
# temporary, which the next START makes "<name> (interrupted).pcapng" and reports.
#
#   ending_signals_test.sh PROGRAM CAPTURE_COUNT
set -euo pipefail
program=$1
capture_count=$2
source "$(dirname "$0")/../../tools/setup.sh"
if ip -o link show up | grep -qv ': lo:'; then
  echo "refused: an interface other than loopback is up (run it through ./test)" >&2
  exit 1
fi
LUMIVANE_BUILD=$(dirname "$program")
lumivane_window_session
lumivane_temp_folder home
lumivane_temp_files out
export HOME=$home XDG_CONFIG_HOME=$home/.config
documents=$home/Documents
mkdir -p "$documents"

fail() {
  echo "FAILED: $*" >&2
  echo "--- the program said:" >&2
  cat "$out" >&2
  exit 1
}

# Art-Net universe 0 from 127.0.0.1, 200 datagrams a second, through one socket; the
# program listens on the real Art-Net port inside this namespace.
artdmx=$(printf 'Art-Net\\x00\\x00\\x50\\x00\\x0e\\x01\\x00\\x00\\x00\\x00\\x10'; printf '\\x%02x' $(seq 0 15))
send_traffic() {
  exec 3>/dev/udp/127.0.0.1/6454
  while true; do
    # Refused while nothing listens (before START, between runs).
    for _ in 1 2 3 4 5 6 7 8 9 10; do printf "$artdmx" >&3 2>/dev/null || true; done
    sleep 0.05
  done
}
send_traffic &
lumivane_track $!

# Opens the window, presses START and records into $1, until its temporary holds datagrams.
open_and_record() {
  local target=$1 name
  name=$(basename "$target")
  : > "$out"
  lumivane_open_window "$out"
  lumivane_start_on_loopback "$out"
  xdotool key --window "$LUMIVANE_WINDOW" alt+r
  sleep 1.5
  xdotool key ctrl+a
  xdotool type "$target"
  xdotool key Return
  for _ in $(seq 100); do
    local temporary
    temporary=$(find "$(dirname "$target")" -maxdepth 1 -name ".$name.*" -size +4k | head -n 1)
    [ -n "$temporary" ] && return 0
    sleep 0.1
  done
  fail "no temporary of $target grew"
}

# The program, ended by $1, must exit with $2 within 20 s.
ended_with() {
  local signal=$1 expected=$2 status=0
  kill "-$signal" "$LUMIVANE_APP_PID"
  for _ in $(seq 200); do kill -0 "$LUMIVANE_APP_PID" 2>/dev/null || break; sleep 0.1; done
  wait "$LUMIVANE_APP_PID" || status=$?
  LUMIVANE_APP_PID=
  [ "$status" = "$expected" ] || fail "SIG$signal: exit status $status, not $expected"
}

# The file is whole under its name, with no temporary beside it, and both readers agree on
# what it holds.
whole_file() {
  local file=$1 counted dissected
  [ -f "$file" ] || fail "$file was not saved"
  ! find "$(dirname "$file")" -maxdepth 1 -name ".$(basename "$file").*" | grep -q . || fail "a temporary of $file is left"
  counted=$("$capture_count" "$file") || fail "the program's reader refused $file: $counted"
  counted=${counted#datagrams }
  [ "$counted" -gt 0 ] || fail "$file holds no datagram"
  dissected=$(tshark -r "$file" -T fields -e frame.number 2>/dev/null | wc -l)
  [ "$dissected" = "$counted" ] || fail "$file: tshark reads $dissected frames, the program's reader $counted"
  echo "$file: $counted datagrams"
}

for signal in TERM HUP INT; do
  target=$documents/ended-by-$signal.pcapng
  open_and_record "$target"
  ended_with "$signal" 0
  grep -q "Signals: SIG$signal received" "$out" || fail "SIG$signal was not noticed"
  whole_file "$target"
done

# Two signals: the second, within 5 s, does not wait for the first.
open_and_record "$documents/twice.pcapng"
kill -TERM "$LUMIVANE_APP_PID"
# Of two signals pending at once the system delivers the lower first, SIGINT before
# SIGTERM: on a busy machine the program would then take SIGTERM for the second. SIGINT
# goes once SIGTERM is no longer pending (/proc: the process's pending set).
for _ in $(seq 100); do
  pending=$(sed -n 's/^ShdPnd:\s*//p' "/proc/$LUMIVANE_APP_PID/status" 2>/dev/null || echo 0)
  (( (0x${pending:-0} & (1 << (15 - 1))) == 0 )) && break
  sleep 0.01
done
ended_with INT $((128 + 2))

# SIGKILL: nothing can be caught; the temporary stays, with what the writer had written.
open_and_record "$documents/killed.pcapng"
sleep 1.2  # the writer has put it on the disk at least once since
ended_with KILL $((128 + 9))
find "$documents" -maxdepth 1 -name '.killed.pcapng.*' | grep -q . || fail "SIGKILL left no temporary"
: > "$out"
lumivane_open_window "$out"
lumivane_start_on_loopback "$out"
for _ in $(seq 50); do grep -q "Recovered an interrupted recording" "$out" && break; sleep 0.1; done
grep -q "Recovered an interrupted recording: $documents/killed (interrupted).pcapng, [1-9][0-9]* datagrams" "$out" ||
  fail "the next START did not report the interrupted recording"
whole_file "$documents/killed (interrupted).pcapng"
ended_with TERM 0
echo "ok"
