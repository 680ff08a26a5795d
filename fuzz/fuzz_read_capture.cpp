// SPDX-License-Identifier: Apache-2.0
// Any bytes as a capture file: the reader either refuses them with a reason or reads frames
// until the end or the damage, and accounts for every frame it read exactly once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numeric>

#include "capture/capture_file_reader.h"
#include "fuzz_check.h"

using namespace lumivane;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  std::FILE* stream = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!stream) return 0;
  auto opened = CaptureFileReader::open_stream(stream, "input");
  if (const auto* why = std::get_if<std::string>(&opened)) {
    require(!why->empty(), "a refusal says why");
    return 0;
  }
  auto& reader = *std::get<std::unique_ptr<CaptureFileReader>>(opened);
  std::uint64_t handed_on = 0;
  while (const auto datagram = reader.next()) {
    ++handed_on;
    require(datagram->payload.size() <= UDP_PAYLOAD_MAX, "a payload fits a UDP datagram");
    require(datagram->endpoints.destination_port == 6454 || datagram->endpoints.destination_port == 5568,
            "only datagrams to the Art-Net or the sACN port are handed on");
  }
  require(!reader.next(), "the end stays the end");
  const auto& counts = reader.counts();
  const auto skipped = std::accumulate(counts.skipped.begin(), counts.skipped.end(), std::uint64_t{0});
  require(counts.datagrams == handed_on, "every datagram handed on is counted");
  require(counts.frames == counts.datagrams + counts.other_ports + skipped, "every frame is accounted for once");
  return 0;
}
