// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "capture/capture_file_reader.h"
#include "events/event_store.h"
#include "events/event_text.h"

namespace lumivane {

// The events of a capture file, found by its datagrams going through the intake into a
// monitor on the capture's own clock, as a replay does, as fast as the
// file reads. Its times are seconds since the file's first datagram.
struct CaptureEvents {
  std::vector<ShownEvent> events;  // in time order
  EventClock clock;                // time_zero 0 at the first datagram
  std::uint64_t datagrams = 0;
  double seconds = 0;                  // from the first datagram to the last
  std::optional<std::string> damage;   // where the file stopped being readable
  std::uint64_t dropped_events = 0;    // older events the store's bound let fall out
};

// The events of the datagrams `next` hands over one at a time (nothing at the end), as
// a capture holds them: Art-Net to ports[0], sACN to ports[1].
using NextDatagram = std::function<std::optional<CapturedDatagram>()>;
CaptureEvents events_of_datagrams(const NextDatagram& next, const std::vector<std::uint16_t>& ports,
                                  std::size_t store_capacity = EventStore::DEFAULT_CAPACITY);

// The events, or in words why the file cannot be read as a capture. `ports` are the
// Art-Net and sACN ports, in that order (tests move them).
std::variant<CaptureEvents, std::string> events_of_capture(
    const std::string& path, std::vector<std::uint16_t> ports = CaptureFileReader::lighting_ports(),
    std::size_t store_capacity = EventStore::DEFAULT_CAPACITY);

}  // namespace lumivane
