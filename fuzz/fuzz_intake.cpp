// SPDX-License-Identifier: Apache-2.0
// Datagrams of both protocols, in any order and at any pace, through the whole intake into
// the monitor's state. The input is a run of records, each a control byte (bit 0: the
// Art-Net port or the sACN port; bit 1: cut short by the receive buffer; bits 2-7: how
// many tens of milliseconds pass first), a big-endian length and that many bytes. After
// every datagram: it is counted once at most among the refusals, and exactly once when
// its protocol's decoder refuses it or it is too long; every universe's detail stays
// within its bounds (sources, owners, the frame's slots).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>

#include "fuzz_check.h"
#include "monitor/intake.h"
#include "monitor/monitor_state.h"
#include "monitor/universe_sources.h"
#include "wire/datagram_decoders.h"

using namespace lumivane;
using fuzz::require;

namespace {

std::uint64_t total(const DropCounts& counts) { return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0}); }

void check_universe(const MonitorState& state, UniverseId universe) {
  const auto detail = state.universe_detail(universe);
  if (!detail) return;
  require(detail->sources.size() <= UniverseSources::MAX_SOURCES, "no more sources than are kept");
  require(detail->frame.size() <= DMX_CHANNELS, "a frame has at most 512 slots");
  for (const SlotOwner& owner : detail->owners) {
    require(owner.source < static_cast<std::int16_t>(detail->sources.size()), "a slot's owner is one of the sources");
    require((owner.source < 0) == (owner.reason == SlotReason::None), "a slot has an owner exactly when it has a reason");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double now = 1000;
  MonitorState state([&now] { return now; });
  Intake intake(state);
  FramePool spare;  // for reading each datagram a second time, apart from the intake
  const std::span<const std::uint8_t> input(data, size);
  std::size_t at = 0;
  while (at + 3 <= input.size()) {
    const std::uint8_t control = input[at];
    const std::size_t length = std::min<std::size_t>(fuzz::be(input, at + 1, 2), input.size() - at - 3);
    const auto bytes = input.subspan(at + 3, length);
    at += 3 + length;
    now += (control >> 2) * 0.01;

    const Protocol protocol = (control & 1) ? Protocol::sACN : Protocol::ArtNet;
    const ProtocolDecoder& decoder = protocol_decoder(protocol);
    Datagram datagram;
    datagram.bytes = bytes;
    datagram.source = {from_host_order(0x0A000000u + (control >> 4)), 6454};
    datagram.destination = {ANY_IPV4, decoder.default_port};
    datagram.received_at = now;
    datagram.truncated = (control & 2) != 0;

    const DropCounts before = state.drop_counts();
    const ReceivedPacket decoded = decoder.decode(bytes, spare);
    intake.take(datagram);
    const DropCounts after = state.drop_counts();
    const std::uint64_t counted = total(after) - total(before);
    require(counted <= 1, "a datagram is counted once at most");
    const bool too_long = datagram.truncated || bytes.size() > decoder.largest_datagram;
    if (too_long) {
      require(after[static_cast<std::size_t>(DropReason::TooLong)] == before[static_cast<std::size_t>(DropReason::TooLong)] + 1,
              "a datagram longer than its protocol allows is counted as too long");
      continue;
    }
    if (const auto* reason = std::get_if<DropReason>(&decoded.data)) {
      require(after[static_cast<std::size_t>(*reason)] == before[static_cast<std::size_t>(*reason)] + 1,
              "a refusal is counted under the decoder's reason");
    }
    if (std::holds_alternative<DmxData>(decoded.data)) check_universe(state, decoded.universe);
  }
  for (const auto& summary : state.universe_summaries()) {
    require(summary.live_sources <= UniverseSources::MAX_SOURCES, "no more live sources than are kept");
    check_universe(state, summary.universe);
  }
  return 0;
}
