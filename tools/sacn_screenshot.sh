#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's pictures of sending sACN, each from the program under Xvfb inside a private
# network namespace with only loopback up:
#   docs/sacn_sending.png  the top of the window in an sACN run on 127.0.0.1, the generator
#                          sending three colours to universes 1-4, which the run's own
#                          receiver hears back;
#   docs/sacn_hold.png     the viewer of universe 2 while a snapshot of every live universe is
#                          held at priority 120 above a console (played from 127.0.0.2 at
#                          priority 100) that has since changed universes 2 and 5.
#
#   tools/sacn_screenshot.sh [FOLDER=docs]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
folder=$(realpath -m "${1:-$LUMIVANE_ROOT/docs}")
lumivane_install_packages python3  # plays the console
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out
lumivane_temp_folder work

# Where the controls sit in the window as built, beside those setup.sh names.
at_sacn="445 46"
at_swatch=("80 280" "116 280" "152 280")
at_amount="232 310"
at_generator="452 310"
at_universe_1="108 666"
at_universe_2="163 666"
at_scroll="270 600"
# Section 7, with the window scrolled to its end.
at_scope="120 940"
at_snapshot="468 940"
at_priority="90 966"
at_hold="468 966"

# Replaces the text of the box at "x y" with $2.
type_at() {
  lumivane_click "$1"
  xdotool key ctrl+a
  xdotool type "$2"
}

scroll() {  # $1: 4 up, 5 down; far enough to reach that end
  # shellcheck disable=SC2086
  xdotool mousemove --window "$LUMIVANE_WINDOW" $at_scroll click --repeat 60 --delay 10 "$1"
  sleep 0.5
}

close_window() {
  kill "$LUMIVANE_APP_PID"
  wait "$LUMIVANE_APP_PID" 2>/dev/null || true
  LUMIVANE_APP_PID=
}

# The generator sending sACN.
lumivane_open_window "$out"
sleep 2
lumivane_click "$at_sacn"
lumivane_choose_colour "${at_swatch[0]}" "#ff8000"
lumivane_choose_colour "${at_swatch[1]}" "#0040ff"
lumivane_choose_colour "${at_swatch[2]}" "#14c85a"
type_at "$at_amount" 4
lumivane_click "$at_universe_1"
lumivane_start_on_loopback "$out"
lumivane_click "$at_generator"
sleep 3
shot=$work/window.png
import -window "$LUMIVANE_WINDOW" "$shot"
convert "$shot" -crop 540x722+0+0 +repage "$folder/sacn_sending.png"
echo "saved $folder/sacn_sending.png"
close_window

# A console on universes 1-6 at priority 100, unicast to the monitor from 127.0.0.2. Once
# $work/changed exists it raises the first 64 channels of universes 2 and 5.
python3 - "$work/changed" <<'PY' &
import os, socket, struct, sys, time, uuid
changed_flag = sys.argv[1]
cid = uuid.UUID("6c1f0a52-7d3e-4b9a-9c41-0e5d2a8b7f13").bytes
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sender.bind(("127.0.0.2", 0))
sequence = {}

def packet(universe, levels):
    sequence[universe] = (sequence.get(universe, -1) + 1) % 256
    dmp = struct.pack(">HBBHHH", 0x7000 | (10 + 1 + len(levels)), 0x02, 0xA1, 0, 1, 1 + len(levels))
    dmp += bytes([0]) + levels
    framing = struct.pack(">HI", 0x7000 | (77 + len(dmp)), 0x00000002)
    framing += b"Desk A (main)".ljust(64, b"\0")
    framing += struct.pack(">BHBBH", 100, 0, sequence[universe], 0, universe) + dmp
    root = struct.pack(">HI", 0x7000 | (22 + len(framing)), 0x00000004) + cid + framing
    return struct.pack(">HH", 0x0010, 0) + b"ASC-E1.17\0\0\0" + root

while True:
    changed = os.path.exists(changed_flag)
    for universe in range(1, 7):
        levels = bytearray((channel * 2 + universe * 20) % 256 for channel in range(512))
        if changed and universe in (2, 5):
            for channel in range(64):
                levels[channel] = min(255, levels[channel] + 60)
        sender.sendto(packet(universe, bytes(levels)), ("127.0.0.1", 5568))
    time.sleep(1 / 40)
PY
lumivane_track $!

# A snapshot of every live universe held at 120; then the console changes two of them.
lumivane_open_window "$out"
sleep 2
lumivane_click "$at_sacn"
lumivane_start_on_loopback "$out"
sleep 2
scroll 5
lumivane_click "$at_scope"
sleep 0.5
xdotool key End Return  # "Every live universe"
type_at "$at_priority" 120
lumivane_click "$at_snapshot"
sleep 0.5
lumivane_click "$at_hold"
sleep 1
touch "$work/changed"
sleep 1
scroll 4
# shellcheck disable=SC2086
xdotool mousemove --window "$LUMIVANE_WINDOW" $at_universe_2 click --repeat 2 --delay 80 1
viewer=$(xdotool search --sync --onlyvisible --name '^Lumivane - Universe 2$' | head -n 1)
sleep 3
import -window "$viewer" "$folder/sacn_hold.png"
echo "saved $folder/sacn_hold.png"
grep -E "Snapshot|Hold" "$out" || true
