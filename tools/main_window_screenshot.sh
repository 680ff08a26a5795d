#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The README's first picture (docs/main_window.png): the program under Xvfb inside a
# private network namespace with only loopback up, START on 127.0.0.1 in Art-Net, the
# pattern generator sending red, green and blue to universe 0:0:0, which the run's
# own receiver hears back and the pixel grid and scopes show.
#
#   tools/main_window_screenshot.sh [OUT.png]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
picture=$(realpath -m "${1:-$LUMIVANE_ROOT/docs/main_window.png}")
lumivane_isolate "$0" "$@"
lumivane_window_session
lumivane_temp_files out shot

# Where the controls sit in the window as built, beside those setup.sh names.
at_swatch=("80 280" "116 280" "152 280")
at_generator="452 310"

lumivane_open_window "$out"
sleep 2
lumivane_choose_colour "${at_swatch[0]}" "#ff0000"
lumivane_choose_colour "${at_swatch[1]}" "#00ff00"
lumivane_choose_colour "${at_swatch[2]}" "#0000ff"
lumivane_start_on_loopback "$out"
lumivane_click "$at_generator"
sleep 3
import -window "$LUMIVANE_WINDOW" "png:$shot"
cp "$shot" "$picture"
echo "saved $picture"
