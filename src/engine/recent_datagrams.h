// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "capture/datagram_ring.h"
#include "engine/run_recording.h"
#include "wire/datagram.h"

namespace lumivane {

// A live run's ring of the datagrams it received last, and the wall-clock times their
// clips are written with (read once as the run starts, as a recording reads them).
struct RecentDatagrams {
  std::shared_ptr<DatagramRing> ring;
  RecordingClock clock;

  // The receive thread: a copy into the ring, no allocation, no file.
  void keep(const Datagram& datagram) const {
    const UdpEndpoints endpoints{host_order(datagram.source.address), host_order(datagram.destination.address),
                                 datagram.source.port, datagram.destination.port};
    ring->add(datagram.received_at, {clock.wall_ns(datagram.received_at), endpoints, datagram.bytes});
  }
};

}  // namespace lumivane
