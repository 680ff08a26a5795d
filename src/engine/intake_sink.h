// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/recent_datagrams.h"
#include "monitor/intake.h"
#include "network/datagram_pump.h"

namespace lumivane {

// A run's receive thread's end of the road: every datagram it reads goes through the
// intake into the monitor's state, every one it did not hand over is counted there, and
// what the device table learnt is passed to `news` (on the receive thread). A live run's
// sink also keeps each datagram it takes in the run's ring of `recent` ones, for clips.
class IntakeSink final : public DatagramSink {
 public:
  using News = std::function<void(DeviceNews news, std::uint32_t source_ip)>;
  IntakeSink(MonitorState& state, std::vector<Intake::PortRoute> routes, News news,
             std::shared_ptr<const RecentDatagrams> recent = nullptr)
      : intake_(state, std::move(routes)), news_(std::move(news)), recent_(std::move(recent)) {}

  void listening(Protocol protocol, std::uint16_t port) override { intake_.route({port, protocol}); }
  void take(const Datagram& datagram) override {
    if (recent_) recent_->keep(datagram);  // before its events, which its clip is around
    const DeviceNews news = intake_.take(datagram);
    if (news != DeviceNews::None && news_) news_(news, host_order(datagram.source.address));
  }
  void not_taken(DropReason reason, std::uint64_t datagrams) override { intake_.count_not_taken(reason, datagrams); }

 private:
  Intake intake_;
  const News news_;
  const std::shared_ptr<const RecentDatagrams> recent_;
};

}  // namespace lumivane
