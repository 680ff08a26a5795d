#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's picture of a replay (docs/replay.png): a 90-second capture of twelve Art-Net
# universes, made here as a classic pcap file, opened as `lumivane FILE` under Xvfb inside
# a private network namespace with only loopback up (a replay opens no socket, but the
# window's other parts may). The top of the window is cut out a few seconds into the replay.
#
#   tools/replay_screenshot.sh [OUT.png]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
picture=${1:-$LUMIVANE_ROOT/docs/replay.png}
lumivane_install_packages python3  # writes the capture
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out shot
# A short folder name, so that the section shows the file's path whole.
folder=$(mktemp -d /tmp/lv.XXXX)
LUMIVANE_TEMPORARY+=("$folder")
capture=$folder/show.pcap

# From 2026-12-16 03:00:00 UTC, 10 frames a second of universes 0 to 11 from 10.0.0.2 to
# the subnet's broadcast: raw IPv4 (link type 101), UDP checksums left out as IPv4 allows.
python3 - "$capture" <<'PY'
import colorsys, struct, sys
start = 1797390000
with open(sys.argv[1], "wb") as out:
    out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 101))
    for frame in range(900):
        for universe in range(12):
            # A rainbow across the pixels, turning with time, each universe a step on.
            levels = bytearray(512)
            for pixel in range(170):
                hue = (pixel * 2 + frame * 4 + universe * 30) % 360 / 360
                levels[pixel * 3:pixel * 3 + 3] = bytes(round(c * 255) for c in colorsys.hsv_to_rgb(hue, 1, 1))
            payload = b"Art-Net\0" + struct.pack("<H", 0x5000) + bytes([0, 14, frame % 256, 0])
            payload += struct.pack("<H", universe) + struct.pack(">H", 512) + bytes(levels)
            udp = struct.pack(">HHHH", 6454, 6454, 8 + len(payload), 0) + payload
            ip = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), frame, 0, 64, 17, 0,
                             bytes((10, 0, 0, 2)), bytes((10, 255, 255, 255)))
            words = struct.unpack(">10H", ip)
            total = sum(words)
            while total > 0xFFFF:
                total = (total & 0xFFFF) + (total >> 16)
            ip = ip[:10] + struct.pack(">H", ~total & 0xFFFF) + ip[12:]
            packet = ip + udp
            micros = frame * 100000 + universe * 100
            out.write(struct.pack("<IIII", start + micros // 1000000, micros % 1000000, len(packet), len(packet)))
            out.write(packet)
PY

lumivane_open_window "$out" "$capture"
sleep 6
import -window "$LUMIVANE_WINDOW" "png:$shot"
convert "png:$shot" -crop "${LUMIVANE_CROP:-540x1000+0+0}" +repage "$picture"
grep -i "replay" "$out" || true
echo "saved $picture"
