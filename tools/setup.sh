# SPDX-License-Identifier: Apache-2.0
# Shared by ./run, ./test and the tools: installs the Debian packages the build, the window,
# the tests and the fuzz targets need (only those missing), then configures and builds into
# build/ (or a preset's folder). Sourced, not run.

LUMIVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LUMIVANE_BUILD=${LUMIVANE_BUILD:-$LUMIVANE_ROOT/build}

LUMIVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra fonts-noto-cjk fonts-noto-color-emoji fontconfig
  xvfb xdotool x11-utils imagemagick
  iproute2 util-linux
  desktop-file-utils appstream strace
  shared-mime-info libglib2.0-bin  # the desktop's file types and gio, to see who opens a capture
  clang libclang-rt-14-dev
  file dpkg-dev
  tshark  # dissects every recording in the tests; with dumpcap (wireshark-common, which it
          # brings) it captures on the veth pairs the replay tests make
)
# Only for checking the .deb as a distribution would (tools/check_package.sh, in CI): lintian,
# and devscripts for hardening-check (about 8 MB to fetch with lintian's perl modules).
LUMIVANE_PACKAGE_CHECK_PACKAGES=(lintian devscripts)

# lumivane_install_packages [package...]: those given, or else LUMIVANE_PACKAGES.
lumivane_install_packages() {
  local missing=() wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${LUMIVANE_PACKAGES[@]}")
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

lumivane_build() {
  if [ ! -f "$LUMIVANE_BUILD/build.ninja" ]; then
    cmake -S "$LUMIVANE_ROOT" -B "$LUMIVANE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$LUMIVANE_BUILD"
}

# The sanitizer builds of CMakePresets.json (asan, tsan), each in its own folder.
lumivane_build_preset() {
  local preset=$1
  if [ ! -f "$LUMIVANE_ROOT/build-$preset/build.ninja" ]; then
    (cd "$LUMIVANE_ROOT" && cmake --preset "$preset")
  fi
  cmake --build "$LUMIVANE_ROOT/build-$preset" "${@:2}"
}

# Re-runs the calling script (pass "$0" "$@") inside a private network namespace with only
# loopback up, after installing and building, unless it already runs in one.
lumivane_isolate() {
  if [ "${LUMIVANE_ISOLATED:-}" != 1 ]; then
    lumivane_install_packages
    lumivane_build
    exec unshare --net -- env LUMIVANE_ISOLATED=1 LUMIVANE_BUILD="$LUMIVANE_BUILD" "$@"
  fi
  ip link set lo up
}

# Starts a private X server for the window (inside the namespace: X11's abstract sockets
# belong to it), exports DISPLAY, waits until it answers, and leaves its process id in
# LUMIVANE_XVFB_PID for the caller's clean-up.
lumivane_start_xvfb() {
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  LUMIVANE_XVFB_PID=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
}

# For a tool that drives the window as an operator sees it: the real window system (a
# private Xvfb) instead of Qt's offscreen one, and when the tool ends, however it ends,
# every process it started ended (the program, Xvfb and whatever lumivane_track names)
# and every temporary file lumivane_temp_files made removed.
LUMIVANE_TRACKED=()
LUMIVANE_TEMPORARY=()
lumivane_window_session() {
  unset QT_QPA_PLATFORM
  trap lumivane_end_session EXIT
  lumivane_start_xvfb
}
lumivane_track() {  # process ids to end with the session, before the program and Xvfb
  LUMIVANE_TRACKED+=("$@")
}
lumivane_untrack() {  # a process id waited for already, which may be another's by now
  local pid kept=()
  for pid in "${LUMIVANE_TRACKED[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
  LUMIVANE_TRACKED=("${kept[@]}")
}
lumivane_temp_files() {  # names of variables, each given a new temporary file
  local name path
  for name in "$@"; do
    path=$(mktemp)
    LUMIVANE_TEMPORARY+=("$path")
    printf -v "$name" '%s' "$path"
  done
}
lumivane_temp_folder() {  # the name of a variable, given a new temporary folder
  local path
  path=$(mktemp -d)
  LUMIVANE_TEMPORARY+=("$path")
  printf -v "$1" '%s' "$path"
}
lumivane_end_session() {
  local pid
  for pid in "${LUMIVANE_TRACKED[@]}" ${LUMIVANE_APP_PID:-} ${LUMIVANE_XVFB_PID:-}; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "${LUMIVANE_TEMPORARY[@]}"
}

# Where the controls sit in the main window as built (540 px wide, header on top), in
# window coordinates for xdotool.
LUMIVANE_AT_COMBO_IP="456 99"
LUMIVANE_AT_START="69 99"
LUMIVANE_AT_STOP="185 99"
LUMIVANE_AT_GAME="293 40"

# Starts the built program from its build folder (its assets sit beside it), its output
# to the file $1 and its arguments those after it, and waits for its window. Leaves
# LUMIVANE_APP_PID and LUMIVANE_WINDOW.
lumivane_open_window() {
  cd "$LUMIVANE_BUILD"
  "$LUMIVANE_BUILD/lumivane" "${@:2}" > "$1" 2>&1 &
  LUMIVANE_APP_PID=$!
  LUMIVANE_WINDOW=$(xdotool search --sync --onlyvisible --name '^Lumivane$' | head -n 1)
}

# Chooses 127.0.0.1 in the address list and presses START, then waits until the program,
# whose output goes to the file $1, says it listens there; fails with that output if not.
lumivane_start_on_loopback() {
  lumivane_click "$LUMIVANE_AT_COMBO_IP"
  sleep 0.5
  xdotool key End Return  # 127.0.0.1 is the last entry
  sleep 0.5
  lumivane_click "$LUMIVANE_AT_START"
  for _ in $(seq 50); do grep -q "Listening on 127.0.0.1" "$1" && return 0; sleep 0.1; done
  echo "START on 127.0.0.1 did not happen; the program said:" >&2
  cat "$1" >&2
  return 1
}

# Chooses the colour $2 (#rrggbb) for the palette swatch at "x y" in Qt's colour dialog.
lumivane_choose_colour() {
  lumivane_click "$1"
  sleep 1
  xdotool key alt+h ctrl+a
  xdotool type "$2"
  xdotool key Return
  sleep 0.5
}

lumivane_click() {  # "x y" in the main window
  # shellcheck disable=SC2086
  xdotool mousemove --window "$LUMIVANE_WINDOW" $1 click 1
}
