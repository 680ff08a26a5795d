// SPDX-License-Identifier: Apache-2.0
#include "events/capture_events.h"

#include <algorithm>

#include "events/event_detector.h"
#include "capture/as_datagram.h"
#include "monitor/intake.h"
#include "monitor/monitor_state.h"

namespace lumivane {

CaptureEvents events_of_datagrams(const NextDatagram& next, const std::vector<std::uint16_t>& ports,
                                  std::size_t store_capacity) {
  double now = 0;
  MonitorState state([&now] { return now; });
  auto store = std::make_shared<EventStore>(store_capacity);
  state.set_observer(std::make_shared<EventDetector>(store));
  Intake intake(state, {{ports.at(0), Protocol::ArtNet}, {ports.at(1), Protocol::sACN}});

  CaptureEvents result;
  std::optional<std::int64_t> first_ns;
  std::int64_t last_ns = 0;
  while (const auto datagram = next()) {
    // The monitor keeps its sources by IPv4 address, as the replay does: a datagram that
    // came over IPv6 has none to keep it under.
    if (datagram->endpoints.ipv6) continue;
    if (!first_ns) first_ns = datagram->time_ns;
    // A capture whose stamps go back keeps its clock where it was, as the replay does.
    last_ns = std::max(last_ns, datagram->time_ns);
    now = static_cast<double>(last_ns - *first_ns) / 1e9;
    intake.take(as_datagram(*datagram, now));
    ++result.datagrams;
  }
  // The rules of time come to the last datagram's moment, no further: what happened
  // after the file ends is not in it.
  (void)state.cache_snapshot();
  result.seconds = now;
  result.clock.utc_zero_ns = first_ns.value_or(0);

  const auto read = store->read(0);
  result.dropped_events = read.first;
  result.events.reserve(read.events.size());
  for (const Event& event : read.events) {
    ShownEvent shown{event, std::nullopt, std::nullopt};
    if (event.source != NO_SOURCE) shown.source = store->source(event.source);
    if (event.other != NO_SOURCE) shown.other = store->source(event.other);
    result.events.push_back(std::move(shown));
  }
  // Events of a clock rule are found after their moment; the store holds them as found.
  std::ranges::stable_sort(result.events, {}, [](const ShownEvent& shown) { return shown.event.time; });
  return result;
}

std::variant<CaptureEvents, std::string> events_of_capture(const std::string& path, std::vector<std::uint16_t> ports,
                                                           std::size_t store_capacity) {
  auto opened = CaptureFileReader::open(path, ports);
  if (auto* refusal = std::get_if<std::string>(&opened)) return *refusal;
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  CaptureEvents result = events_of_datagrams([&reader] { return reader.next(); }, ports, store_capacity);
  result.damage = reader.damage();
  return result;
}

}  // namespace lumivane
