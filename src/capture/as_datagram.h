// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "capture/udp_datagram.h"
#include "wire/datagram.h"

namespace lumivane {

// A datagram from a capture as the intake takes one from a socket, arriving at
// `received_at` on the monitor's clock. It views the captured payload.
inline Datagram as_datagram(const CapturedDatagram& captured, double received_at) {
  Datagram datagram;
  datagram.bytes = captured.payload;
  datagram.source = {from_host_order(captured.endpoints.source_ip), captured.endpoints.source_port};
  datagram.destination = {from_host_order(captured.endpoints.destination_ip), captured.endpoints.destination_port};
  datagram.received_at = received_at;
  return datagram;
}

}  // namespace lumivane
