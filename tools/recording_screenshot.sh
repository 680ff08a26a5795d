#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's picture of a recording (docs/recording.png): the program under Xvfb inside
# a private network namespace with only loopback up, START on 127.0.0.1, a console played
# on loopback sending eight Art-Net universes at 44 Hz, and "Record" pressed from the
# keyboard (Alt+R) into a file in a temporary folder. The top of the window is cut out
# after a few seconds of recording: the header, START and its status line, and the CAPTURE
# bar.
#
#   tools/recording_screenshot.sh [OUT.png]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
picture=${1:-$LUMIVANE_ROOT/docs/recording.png}
lumivane_install_packages python3  # plays the console
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out shot
lumivane_temp_folder folder

# Eight universes of moving levels, 44 frames a second each, from 127.0.0.2.
python3 - <<'PY' &
import socket, struct, time
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sender.bind(("127.0.0.2", 0))
frame = 0
while True:
    for universe in range(8):
        levels = bytes((frame * 3 + universe * 32 + channel) % 256 for channel in range(512))
        d = b"Art-Net\0" + struct.pack("<H", 0x5000) + bytes([0, 14, frame % 256, 0])
        d += struct.pack("<H", universe) + struct.pack(">H", 512) + levels
        sender.sendto(d, ("127.0.0.1", 6454))
    frame += 1
    time.sleep(1 / 44)
PY
lumivane_track $!

lumivane_open_window "$out"
sleep 2
lumivane_start_on_loopback "$out"
sleep 1
# Record from the keyboard; the dialog offers a name in the documents folder, replaced here.
xdotool key --window "$LUMIVANE_WINDOW" alt+r
sleep 1.5
xdotool key ctrl+a
xdotool type "$folder/show.pcapng"
xdotool key Return
sleep 7
import -window "$LUMIVANE_WINDOW" "png:$shot"
convert "png:$shot" -crop "${LUMIVANE_CROP:-540x168+0+0}" +repage "$picture"
ls -l "$folder"
echo "saved $picture"
