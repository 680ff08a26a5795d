#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the tests of one test program that match a filter over and over, inside a private
# network namespace with only loopback up, as ctest would run them (same folder and
# environment). A run still going after TIMEOUT seconds has every thread's stack written
# out with gdb beside its output, and is ended. For the hang or failure a full ./test shows
# once in a hundred runs: load makes such races likelier, so run two or three at once.
#
#   tools/repeat_test.sh PROGRAM FILTER [ROUNDS] [TIMEOUT]
#   tools/repeat_test.sh build/tests/ui/ui_tests 'ReplaySection*' 300 60
#
# Prints one line per run that failed or hung; keeps their output (and the stacks of a
# hang) in build/repeat/<process id>/.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
[ $# -ge 2 ] || { echo "usage: tools/repeat_test.sh PROGRAM FILTER [ROUNDS] [TIMEOUT]" >&2; exit 2; }
program=$(realpath "$1")
filter=$2
rounds=${3:-100}
timeout=${4:-60}
lumivane_install_packages gdb
lumivane_isolate "$0" "$@"

out="$LUMIVANE_BUILD/repeat/$$"
mkdir -p "$out"
cd "$LUMIVANE_ROOT"
export QT_QPA_PLATFORM=offscreen LUMIVANE_SOURCE_DIR="$LUMIVANE_ROOT" LUMIVANE_FIXTURES="$LUMIVANE_ROOT/tests/fixtures"
bad=0
for round in $(seq "$rounds"); do
  "$program" --gtest_filter="$filter" >"$out/run.log" 2>&1 &
  pid=$!
  deadline=$((SECONDS + timeout))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    gdb -p "$pid" -batch -ex "thread apply all bt" >"$out/hang-$round.stacks" 2>&1 || true
    kill -KILL "$pid"
    { wait "$pid"; } 2>/dev/null || true
    cp "$out/run.log" "$out/hang-$round.log"
    echo "round $round: still running after $timeout s; stacks in $out/hang-$round.stacks"
    bad=$((bad + 1))
  elif ! wait "$pid"; then
    cp "$out/run.log" "$out/fail-$round.log"
    echo "round $round: failed; output in $out/fail-$round.log"
    bad=$((bad + 1))
  fi
done
rm -f "$out/run.log"
echo "$rounds rounds of '$filter': $bad failed or hung"
[ $bad -eq 0 ]
