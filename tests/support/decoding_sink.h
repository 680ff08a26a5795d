// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/frame_pool.h"
#include "network/datagram_pump.h"
#include "wire/datagram_decoders.h"

namespace lumivane::testing {

// A receiver's sink for tests that read what it hands over: each datagram decoded as
// `protocol`, as the intake decodes it, and given to `deliver` on the receive thread;
// the datagrams not handed over counted by reason.
class DecodingSink final : public DatagramSink {
 public:
  DecodingSink(Protocol protocol, std::function<void(const ReceivedPacket&)> deliver)
      : decoder_(protocol_decoder(protocol)), deliver_(std::move(deliver)) {}

  void listening(Protocol, std::uint16_t) override {}  // decodes everything as its protocol
  void take(const Datagram& datagram) override { deliver_(decode_datagram(decoder_, datagram, frames_)); }
  void not_taken(DropReason reason, std::uint64_t datagrams) override {
    not_taken_[static_cast<std::size_t>(reason)] += datagrams;
  }
  std::uint64_t not_taken(DropReason reason) const { return not_taken_[static_cast<std::size_t>(reason)].load(); }

 private:
  const ProtocolDecoder& decoder_;
  const std::function<void(const ReceivedPacket&)> deliver_;
  FramePool frames_;
  std::array<std::atomic<std::uint64_t>, DROP_REASON_COUNT> not_taken_{};
};

}  // namespace lumivane::testing
