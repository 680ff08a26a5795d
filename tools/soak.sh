#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The soak: the engine under 50 000 ArtDmx a second across 512 universes, stopped and
# started every two seconds, for ten minutes unless told otherwise, in a private network
# namespace with only loopback up. Prints resident memory, open descriptors and threads
# every ten seconds, and fails when they grow or the monitor loses what it keeps.
#
#   tools/soak.sh [seconds=600] [datagrams per second=50000] [universes=512]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
if [ "${LUMIVANE_ISOLATED:-}" != 1 ]; then
  lumivane_install_packages
  lumivane_build
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net -- env LUMIVANE_ISOLATED=1 "$0" "$@"
  else
    exec unshare --map-root-user --net -- env LUMIVANE_ISOLATED=1 "$0" "$@"
  fi
fi
ip link set lo up
exec "$LUMIVANE_BUILD/tests/stress/soak_driver" "${1:-600}" "${2:-50000}" "${3:-512}"
