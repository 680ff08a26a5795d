#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's pictures of the universe viewer: the program under Xvfb (1280x1024) inside
# a private network namespace with only loopback up, sACN chosen, START on 127.0.0.1, and
# four desks played on loopback addresses, sending E1.31 to each universe's multicast group
# there, 44 frames a second:
#   universe 1, two desks at universe priorities 120 and 100; the main desk sends 96
#     channels, so the backup drives the rest;
#   universe 2, three desks at universe priority 100: the main desk also sends per-address
#     priorities (START code 0xDD), 150 on channels 1-24 and 0 (not driving) elsewhere, and
#     the other two merge by highest level (HTP).
# A viewer opens on each universe as the window opens it (a double-click on its Universe
# square) and is photographed whole at the size the program gives it; the second one is
# photographed again with a hover over a channel the main desk wins by its per-address
# priority.
#
#   tools/viewer_screenshot.sh [FOLDER]   (default docs/: universe_viewer_two.png,
#                                          universe_viewer.png, universe_viewer_levels.png)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
folder=$(realpath -m "${1:-$LUMIVANE_ROOT/docs}")  # the window starts in the build folder
mkdir -p "$folder"
lumivane_install_packages python3  # plays the desks
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out shot

# The desks: E1.31-2016 data packets (and 0xDD per-address priority packets, which share
# the source's sequence), each desk from its own loopback address to its universe's group
# 239.255.0.U, sent out through loopback.
python3 - <<'PY' &
import math, socket, struct, time

def packet(cid, name, priority, universe, sequence, start_code, slots):
    dmp = struct.pack(">HBBHHH", 0x7000 | (10 + 1 + len(slots)), 0x02, 0xA1, 0, 1, 1 + len(slots))
    dmp += bytes([start_code]) + bytes(slots)
    framing = struct.pack(">HI", 0x7000 | (77 + len(dmp)), 0x00000002)
    framing += name.encode().ljust(64, b"\0")
    framing += struct.pack(">BHBBH", priority, 0, sequence % 256, 0, universe) + dmp
    root = struct.pack(">HH", 0x0010, 0) + b"ASC-E1.17\0\0\0"
    root += struct.pack(">HI", 0x7000 | (22 + len(framing)), 0x00000004) + cid + framing
    return root

class Desk:
    def __init__(self, address, cid_byte, name, priority, universe, levels, priorities=None):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind((address, 0))
        self.socket.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton("127.0.0.1"))
        self.cid = bytes([cid_byte, 0x3e, 0x71, 0x09, 0x5c, 0x2a, 0x4f, 0x10,
                          0x9b, 0x11, 0x6d, 0x52, 0x00, 0x8a, 0x40, cid_byte])
        self.name, self.priority, self.universe = name, priority, universe
        self.levels, self.priorities, self.sequence = levels, priorities, 0
        self.group = ("239.255.%d.%d" % (universe >> 8, universe & 0xFF), 5568)

    def send(self, frame):
        self.socket.sendto(packet(self.cid, self.name, self.priority, self.universe, self.sequence,
                                  0x00, self.levels(frame)), self.group)
        self.sequence += 1
        if self.priorities is not None:
            self.socket.sendto(packet(self.cid, self.name, self.priority, self.universe, self.sequence,
                                      0xDD, self.priorities), self.group)
            self.sequence += 1

def wave(frame, channel, period):
    return int(127.5 + 127.5 * math.sin(2 * math.pi * (frame / 88 + channel / period)))

desks = [
    Desk("127.0.0.2", 0xA1, "Main Console Stage Left", 120, 1, lambda f: [wave(f, c, 32) for c in range(96)]),
    Desk("127.0.0.3", 0xB2, "Backup Console FOH", 100, 1, lambda f: [(c * 7) % 256 for c in range(512)]),
    # The main console again (one CID, a sequence per universe), on its second universe.
    Desk("127.0.0.2", 0xA1, "Main Console Stage Left", 100, 2, lambda f: [wave(f, c, 24) for c in range(512)],
         priorities=[150] * 24 + [0] * 488),
    Desk("127.0.0.4", 0xD4, "Moving Light Desk", 100, 2, lambda f: [180 if c % 16 < 8 else 60 for c in range(512)]),
    Desk("127.0.0.5", 0xE5, "Effects Wing (FX)", 100, 2, lambda f: [wave(f, c, 64) if 200 <= c < 320 else 0
                                                                    for c in range(512)]),
]
frame = 0
while True:
    for desk in desks:
        desk.send(frame)
    frame += 1
    time.sleep(1 / 44)
PY
lumivane_track $!

# Where the sACN choice and the Universe squares 1 and 2 sit in the main window.
LUMIVANE_AT_SACN="445 46"
LUMIVANE_AT_UNIVERSE_1="108 666"
LUMIVANE_AT_UNIVERSE_2="162 666"
# The viewer's level grid: its width, a cell's, the middle of its first row and the height
# of the window's top down to the grid's end, in window coordinates.
LUMIVANE_GRID_WIDTH=993
LUMIVANE_CELL_WIDTH=31
LUMIVANE_FIRST_ROW_Y=97
LUMIVANE_LEVELS_HEIGHT=535

lumivane_open_window "$out"
sleep 2
lumivane_click "$LUMIVANE_AT_SACN"
sleep 0.5
lumivane_start_on_loopback "$out"
sleep 1

# Opens the viewer of the Universe square at "x y", puts it in the screen's top left
# corner and answers its window id.
open_viewer() {
  # shellcheck disable=SC2086
  xdotool mousemove --window "$LUMIVANE_WINDOW" $1 click --repeat 2 --delay 80 1
  xdotool search --sync --onlyvisible --name "Universe $2\$" | head -n 1
}
shoot() {  # window id, picture
  import -window "$1" "$2"
  echo "saved $2"
}

viewer=$(open_viewer "$LUMIVANE_AT_UNIVERSE_1" 1)
xdotool windowmove "$viewer" 0 0
sleep 4
shoot "$viewer" "$folder/universe_viewer_two.png"
xdotool windowclose "$viewer" 2>/dev/null || xdotool windowkill "$viewer"

viewer=$(open_viewer "$LUMIVANE_AT_UNIVERSE_2" 2)
xdotool windowmove "$viewer" 0 0
sleep 4
shoot "$viewer" "$folder/universe_viewer.png"

# The hover over channel 5 (the fifth cell of the grid's first row; the grid is centred in
# the window), which the main console wins with its per-address priority. The hover is a
# window of its own: the screen is taken and the viewer's top cut out of it.
eval "$(xdotool getwindowgeometry --shell "$viewer")"
grid_left=$(( (WIDTH - LUMIVANE_GRID_WIDTH) / 2 ))
xdotool mousemove --window "$viewer" $(( grid_left + LUMIVANE_CELL_WIDTH * 9 / 2 )) "$LUMIVANE_FIRST_ROW_Y"
sleep 3
import -window root "png:$shot"
convert "png:$shot" -crop "${WIDTH}x${LUMIVANE_LEVELS_HEIGHT}+0+0" +repage "$folder/universe_viewer_levels.png"
echo "saved $folder/universe_viewer_levels.png"
