#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's picture of the Device List (docs/device_list_ports.png): the program under
# Xvfb inside a private network namespace with only loopback up, START on 127.0.0.1, and
# two Art-Net nodes played on loopback addresses that answer its polls: a six-port node
# answering as two BindIndex replies from 127.0.0.2, and a four-port node on 127.0.0.3
# that answers the first poll only, so that it reads gone three polls later. The six-port
# node's row is expanded, and the section is cut out of the window.
#
#   tools/device_list_screenshot.sh [OUT.png]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
picture=${1:-$LUMIVANE_ROOT/docs/device_list_ports.png}
lumivane_install_packages python3  # plays the nodes
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out shot

# The nodes: one wildcard socket hears the polls (a broadcast reaches no socket bound to a
# unicast address), and each node answers from its own address to the poller's port 6454.
python3 - <<'PY' &
import socket, struct

def reply(ip, bind_index, sub, ports, long_name, short_name, report):
    d = bytearray(239)
    d[0:8] = b"Art-Net\0"
    d[8:10] = struct.pack("<H", 0x2100)
    d[10:14] = socket.inet_aton(ip)
    d[14:16] = struct.pack("<H", 6454)
    d[16:18] = bytes([1, 4])                 # firmware 1.4
    d[18], d[19] = 0, sub                    # Net 0 (the window's Net 1)
    d[20:22] = bytes([0x04, 0x31])           # OEM
    d[23] = 0xD0
    d[24:26] = struct.pack("<H", 0x414C)     # ESTA code, low byte first
    d[26:26 + len(short_name)] = short_name.encode()
    d[44:44 + len(long_name)] = long_name.encode()
    d[108:108 + len(report)] = report.encode()
    d[172:174] = struct.pack(">H", len(ports))
    for i, (kind, sw, good) in enumerate(ports):
        d[174 + i] = kind
        d[178 + i] = good if kind == 0x40 else 0
        d[182 + i] = good if kind == 0x80 else 0
        d[186 + i] = sw if kind == 0x40 else 0
        d[190 + i] = sw if kind == 0x80 else 0
    d[201:207] = bytes([0x00, 0x50, 0xC2, 0x12, 0x34, 0x56 + len(ports)])
    d[207:211] = socket.inet_aton(ip)
    d[211] = bind_index
    d[212] = 0x0E
    return bytes(d)

rack = [reply("127.0.0.2", 1, 0, [(0x80, 0, 0x80), (0x80, 1, 0x80), (0x80, 2, 0x80), (0x80, 3, 0)],
              "Stage Left Rack", "SL Rack", "#0001 [0042] All outputs ok"),
        reply("127.0.0.2", 2, 1, [(0x80, 1, 0x88), (0x40, 2, 0x08)],
              "Stage Left Rack", "SL Rack", "#0001 [0042] All outputs ok")]
splitter = [reply("127.0.0.3", 1, 2, [(0x80, i, 0x80) for i in range(4)], "FOH Splitter", "FOH",
                  "#0001 [0007] Power On Tests successful")]
polls = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
polls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
polls.bind(("0.0.0.0", 6454))
senders = {}
for ip in ("127.0.0.2", "127.0.0.3"):
    senders[ip] = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    senders[ip].bind((ip, 0))
heard = 0
while True:
    data, (source, _) = polls.recvfrom(2048)
    if len(data) < 14 or data[:8] != b"Art-Net\0" or data[8:10] != b"\x00\x20":
        continue
    heard += 1
    for d in rack:
        senders["127.0.0.2"].sendto(d, (source, 6454))
    if heard == 1:
        for d in splitter:
            senders["127.0.0.3"].sendto(d, (source, 6454))
PY
lumivane_track $!

lumivane_open_window "$out"
sleep 2
lumivane_start_on_loopback "$out"
# START's poll, then three more 3 s apart that the splitter leaves unanswered, and the
# Device List's redraw.
sleep 15

# The Device List is below the fold: scroll the window's content to its end.
for _ in $(seq 15); do xdotool mousemove --window "$LUMIVANE_WINDOW" 270 500 click 5; done
sleep 1
# The six-port node's branch, in the address column of the table's first row, and the
# section around the table, in window coordinates.
lumivane_click "${LUMIVANE_EXPAND_AT:-90 530}"
sleep 1.5
import -window "$LUMIVANE_WINDOW" "png:$shot"
convert "png:$shot" -crop "${LUMIVANE_CROP:-504x296+11+440}" +repage "$picture"
echo "saved $picture"
