// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "capture/capture_player.h"
#include "network/udp_socket.h"
#include "platform/diagnostics.h"

namespace lumivane {

// Where a capture sent onto the network goes: out of one interface, to each datagram's
// own destination or all to one chosen address.
struct NetworkReplayTarget {
  Ipv4Address interface_address{0};    // the datagrams leave from this address
  std::optional<Ipv4Address> rewrite_to;  // every datagram to this unicast address, ports kept
};

// The operator's interface and "send to" text as a target, or in words why nothing may be
// sent: the interface must be one address (not "0.0.0.0", which names no interface), and
// a chosen destination a unicast address, since multicast goes only where the capture sent
// it. An empty destination keeps the original ones.
std::variant<NetworkReplayTarget, std::string> network_replay_target(const std::string& interface_address,
                                                                     const std::string& destination_text);

// Where one captured datagram is sent: its own destination, or the chosen address with its
// own port; nothing for a destination no datagram can go to (0.0.0.0, port 0), nor for a
// datagram captured over IPv6 without a chosen destination: the replay sends over IPv4.
std::optional<Ipv4Endpoint> replay_destination(const UdpEndpoints& captured, const NetworkReplayTarget& target);

// A capture played onto the network: the player's thread sends each datagram at its time
// (scaled by the speed) from a socket bound to the interface, broadcast allowed and
// multicast leaving by that interface with a time-to-live of 1, as the capture had it.
class NetworkReplay {
 public:
  // Starts playing at once (or, with `at_once` false, when player().start() is called,
  // once the caller has said what starts); in words why not.
  static std::variant<std::unique_ptr<NetworkReplay>, std::string> start(
      const std::string& path, const NetworkReplayTarget& target, std::vector<std::uint16_t> ports,
      DiagnosticSink log, bool at_once = true);

  CapturePlayer& player() { return *player_; }
  // Ends the player's thread; the counts are final from then on.
  void stop() { player_.reset(); }
  std::uint64_t sent() const { return sending_->sent.load(); }
  std::uint64_t failed() const { return sending_->failed.load(); }

 private:
  struct Sending {
    UdpSocket socket;
    NetworkReplayTarget target;
    DiagnosticSink log;
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> failed{0};
    bool failure_said = false;  // the player's thread only
  };

  // The player's thread holds the sending side too: the order of these does not matter.
  std::shared_ptr<Sending> sending_;
  std::unique_ptr<CapturePlayer> player_;
};

}  // namespace lumivane
