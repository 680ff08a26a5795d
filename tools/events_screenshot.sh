#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's picture of the Events window (docs/events_window.png), from the program
# under Xvfb inside a private network namespace with only loopback up: a desk sends E1.31
# on universes 1-3 from 127.0.0.2 with a glitch, a gap in its sequence and a universe that
# stops; the window is opened with Ctrl+E, filtered from the keyboard, and an event is
# chosen with the mouse. Its clip is saved meanwhile into the session's own home folder.
#
#   tools/events_screenshot.sh [FOLDER=docs]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
folder=$(realpath -m "${1:-$LUMIVANE_ROOT/docs}")
lumivane_install_packages python3
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out
lumivane_temp_folder work
export HOME=$work  # the clips go to $HOME/Lumivane clips, not the user's documents

# A desk at 44 Hz for 14 s: fades on universes 1-3; at 3 s channel 31 of universe 2 drops
# to 0 for one frame, at 5 s universe 1 skips five packets, at 6 s universe 3 stops.
python3 - <<'PY' &
import math, socket, struct, time, uuid
cid = uuid.UUID("6c1f0a52-7d3e-4b9a-9c41-0e5d2a8b7f13").bytes
out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
out.bind(("127.0.0.2", 0))
def packet(universe, sequence, levels):
    dmp = struct.pack("!HBBHHH", 0x7000 | (11 + len(levels)), 0x02, 0xA1, 0, 1, len(levels) + 1) + b"\0" + bytes(levels)
    name = b"FOH Desk".ljust(64, b"\0")
    framing = struct.pack("!HI", 0x7000 | (77 + len(dmp)), 2) + name + struct.pack("!BHBBH", 100, 0, sequence, 0, universe) + dmp
    root = struct.pack("!HH12sHI", 0x0010, 0, b"ASC-E1.17\0\0\0", 0x7000 | (22 + len(framing)), 4) + cid + framing
    return root
time.sleep(3)  # the window and START first
sequence = {1: 0, 2: 0, 3: 0}
start = time.time()
frame = 0
while time.time() - start < 14:
    t = frame / 44
    for u in (1, 2, 3):
        if u == 3 and t >= 6:
            continue
        sequence[u] = (sequence[u] + 1) % 256
        if u == 1 and abs(t - 5) < 0.5 / 44:
            sequence[u] = (sequence[u] + 5) % 256
        levels = [int(127.5 - 127.5 * math.cos(2 * math.pi * (t + c * 0.05) / 8)) for c in range(24)] + [200] * 24
        if u == 2 and abs(t - 3) < 0.5 / 44:
            levels[30] = 0
        out.sendto(packet(u, sequence[u], levels), ("127.0.0.1", 5568))
    frame += 1
    time.sleep(max(0, start + frame / 44 - time.time()))
PY
lumivane_track $!

at_sacn="445 46"
lumivane_open_window "$out"
sleep 2
lumivane_click "$at_sacn"
lumivane_start_on_loopback "$out"
sleep 16
import -window "$LUMIVANE_WINDOW" "$work/main.png"  # its marks, before the Events window covers them
xdotool key --window "$LUMIVANE_WINDOW" ctrl+e
events=$(xdotool search --sync --onlyvisible --name '^Lumivane - Events$' | head -n 1)
xdotool windowmove "$events" 0 0 windowsize "$events" 900 560
sleep 1
# The keyboard: Tab from the timeline to the kind filter, which the arrow keys set to
# "All kinds" again after a look at the glitches alone.
xdotool windowfocus --sync "$events"
xdotool key --window "$events" Tab Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up
sleep 0.5
# The mouse: the glitch, the second row.
xdotool mousemove --window "$events" 300 223 click 1
sleep 1
shot=$work/events.png
import -window "$events" "$shot"
cp "$shot" "$folder/events_window.png"
echo "saved $folder/events_window.png"
[ -z "${LUMIVANE_EVENTS_MAIN_SHOT:-}" ] || cp "$work/main.png" "$LUMIVANE_EVENTS_MAIN_SHOT"
