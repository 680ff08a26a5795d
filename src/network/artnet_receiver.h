// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "network/udp_listener.h"

namespace lumivane {

// A listener for Art-Net alone (see UdpListener): its sockets on one local address, one
// receive thread into its sink, ArtPoll from the listening socket.
class ArtNetReceiver {
 public:
  // The sink is shared with the receive thread, which holds it while it runs.
  explicit ArtNetReceiver(std::string ip_bind = "0.0.0.0", std::shared_ptr<DatagramSink> sink = {},
                          ArtNetReceiverOptions options = {})
      : listener_({std::move(ip_bind), std::move(options), std::nullopt}, std::move(sink)) {}

  // True when listening; false, after the bind error line, when the sockets could not be
  // opened or bound. A call while running changes nothing and answers true.
  bool start() { return listener_.start(); }
  void stop() { listener_.stop(); }
  void send_poll() { listener_.send_poll(); }
  bool running() const { return listener_.running(); }
  void set_tap(DatagramTap tap) { listener_.set_tap(std::move(tap)); }
  const std::string& ip_bind() const { return listener_.ip_bind(); }
  std::optional<UdpSocket> share_listener() const { return listener_.share_artnet_listener(); }
  std::optional<std::uint16_t> listening_port() const { return listener_.listening_port(Protocol::ArtNet); }

 private:
  UdpListener listener_;
};

}  // namespace lumivane
