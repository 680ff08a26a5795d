// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/clock.h"
#include "network/listening_socket.h"
#include "network/multicast_memberships.h"
#include "network/receiver_thread.h"
#include "network/udp_socket.h"
#include "platform/diagnostics.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// What the sACN receiver binds and where it reports; tests move the port and catch the lines.
struct SacnReceiverOptions {
  std::uint16_t port = SACN_PORT;
  int receive_buffer_bytes = DEFAULT_RECEIVE_BUFFER_BYTES;
  DiagnosticSink diagnostics = print_diagnostic;
  // A line for the operator (the System Log) when the listener cannot be opened, beside
  // the standard-output line; none when empty.
  DiagnosticSink failures;
  SecondsClock clock = steady_seconds;  // stamps each batch of datagrams
};

// Listens for E1.31 on one local address and hands every datagram to its sink (the
// intake), on a thread of its own.
//
// Unicast is heard on the chosen address (or on any local address for "0.0.0.0"). The
// multicast groups of the universes given to join_universes() are joined on that
// interface (on every up interface that carries multicast for "0.0.0.0"), over extra
// group sockets (see MulticastMemberships); with none given, no group is joined.
class sACNReceiver {
 public:
  // The sink is shared with the receive thread, which holds it while it runs.
  explicit sACNReceiver(std::string ip_bind = "0.0.0.0", std::shared_ptr<DatagramSink> sink = {},
                        SacnReceiverOptions options = {});
  ~sACNReceiver();

  // True when listening; false, after the bind error line, when the socket could not be
  // made or bound. A call while running changes nothing and answers true, as the Art-Net
  // receiver's does.
  bool start();
  void stop();

  // Any thread: belong to the groups of these universes (and leave the others), from the
  // next start() on, or while running from the receive thread's next wake on. Failures
  // print a diagnostic line.
  void join_universes(std::vector<UniverseId> universes);

  // How the groups stood after the latest join, or nothing before the first. Any thread.
  std::optional<MembershipReport> memberships() const;

  bool running() const { return receive_thread_.running(); }
  // Shows every datagram read while running to `tap` (a recording), refused ones included;
  // an empty tap ends that. Any thread.
  void set_tap(DatagramTap tap) { receive_thread_.set_tap(std::move(tap)); }
  const std::string& ip_bind() const { return ip_bind_; }
  // The port actually bound (tests bind port 0), once start() succeeded.
  std::optional<std::uint16_t> listening_port() const;

 private:
  const std::string ip_bind_;
  const std::shared_ptr<DatagramSink> sink_;
  const SacnReceiverOptions options_;

  mutable std::mutex mutex_;  // one start or stop at a time; guards the bound port
  std::optional<std::uint16_t> listening_port_;
  std::shared_ptr<MulticastMemberships> memberships_;  // used on the receive thread only
  struct PublishedReport {
    std::mutex mutex;
    std::optional<MembershipReport> report;
  };
  // Written by the receive thread after each join, read by the window's thread.
  const std::shared_ptr<PublishedReport> published_ = std::make_shared<PublishedReport>();
  bool listens_on_any_ = false;
  std::vector<UniverseId> initial_universes_;  // the latest wish, for the next start()
  ReceiverThread receive_thread_;
};

}  // namespace lumivane
