// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/udp_listener.h"

namespace lumivane {

// A listener for E1.31 alone (see UdpListener): unicast on one local address and the
// multicast groups of the universes asked for, one receive thread into its sink.
class sACNReceiver {
 public:
  // The sink is shared with the receive thread, which holds it while it runs.
  explicit sACNReceiver(std::string ip_bind = "0.0.0.0", std::shared_ptr<DatagramSink> sink = {},
                        SacnReceiverOptions options = {})
      : listener_({std::move(ip_bind), std::nullopt, std::move(options)}, std::move(sink)) {}

  // True when listening; false, after the bind error line, when the socket could not be
  // made or bound. A call while running changes nothing and answers true.
  bool start() { return listener_.start(); }
  void stop() { listener_.stop(); }
  // Any thread: belong to the groups of these universes (and leave the others), from the
  // next start() on, or while running from the receive thread's next wake on.
  void join_universes(std::vector<UniverseId> universes) { listener_.join_universes(std::move(universes)); }
  std::optional<MembershipReport> memberships() const { return listener_.memberships(); }
  bool running() const { return listener_.running(); }
  void set_tap(DatagramTap tap) { listener_.set_tap(std::move(tap)); }
  const std::string& ip_bind() const { return listener_.ip_bind(); }
  std::optional<std::uint16_t> listening_port() const { return listener_.listening_port(Protocol::sACN); }

 private:
  UdpListener listener_;
};

}  // namespace lumivane
