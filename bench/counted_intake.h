// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "network/datagram_pump.h"

namespace lumivane {

// The engine's intake sink, with `after_each` called on the receive thread after every
// datagram it took: how the benchmarks see what arrived.
class CountedIntake final : public DatagramSink {
 public:
  CountedIntake(std::shared_ptr<DatagramSink> inner, std::function<void()> after_each)
      : inner_(std::move(inner)), after_each_(std::move(after_each)) {}
  void listening(Protocol protocol, std::uint16_t port) override { inner_->listening(protocol, port); }
  void take(const Datagram& datagram) override {
    inner_->take(datagram);
    after_each_();
  }
  void not_taken(DropReason reason, std::uint64_t datagrams) override { inner_->not_taken(reason, datagrams); }

 private:
  const std::shared_ptr<DatagramSink> inner_;
  const std::function<void()> after_each_;
};

}  // namespace lumivane
