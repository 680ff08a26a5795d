// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/clock.h"
#include "network/listening_socket.h"
#include "network/receiver_thread.h"
#include "network/udp_socket.h"
#include "platform/diagnostics.h"
#include "wire/artnet_codec.h"

namespace lumivane {

// What the Art-Net receiver binds, polls and where it reports; the defaults are the real
// ones, tests move the ports and catch the diagnostic lines.
struct ArtNetReceiverOptions {
  std::uint16_t port = ARTNET_PORT;
  Ipv4Endpoint poll_target{Ipv4Address{0xFFFFFFFFu}, ARTNET_PORT};  // 255.255.255.255
  int receive_buffer_bytes = DEFAULT_RECEIVE_BUFFER_BYTES;
  DiagnosticSink diagnostics = print_diagnostic;
  // Lines for the operator (the System Log) when a listener cannot be opened or a poll
  // cannot be sent, beside the standard-output lines; none when empty.
  DiagnosticSink failures;
  SecondsClock clock = steady_seconds;  // stamps each batch of datagrams
};

// Listens for Art-Net on one local address and hands every datagram to its sink (the
// intake), on a thread of its own; broadcasts ArtPoll on request, from the listening
// socket, so that replies sent to the poll's source port arrive as well as those sent to
// port 6454.
//
// Linux delivers no broadcast to a socket bound to a unicast address, yet most Art-Net
// is broadcast. For a chosen interface address the receiver therefore listens on three
// sockets: the address itself (unicast, which a more specific bind wins even against
// another program's wildcard socket), the interface's directed broadcast address, and
// the limited broadcast address filtered to datagrams that arrived on that interface.
// None of these takes unicast away from another program on the same port. On "0.0.0.0"
// one wildcard socket hears everything.
class ArtNetReceiver {
 public:
  // The sink is shared with the receive thread, which holds it while it runs.
  explicit ArtNetReceiver(std::string ip_bind = "0.0.0.0", std::shared_ptr<DatagramSink> sink = {},
                          ArtNetReceiverOptions options = {});
  ~ArtNetReceiver();

  // True when listening; false, after the bind error line, when the sockets could not be
  // opened or bound. A call while running changes nothing and answers true.
  bool start();
  void stop();
  void send_poll();

  bool running() const { return receive_thread_.running(); }
  // Shows every datagram read while running to `tap` (a recording), refused ones included;
  // an empty tap ends that. Any thread.
  void set_tap(DatagramTap tap) { receive_thread_.set_tap(std::move(tap)); }
  const std::string& ip_bind() const { return ip_bind_; }
  // Another descriptor of the socket listening on the chosen address, for sending ArtDmx
  // from the Art-Net port; nothing unless running (or stopped: nothing either).
  std::optional<UdpSocket> share_listener() const;
  // The port actually bound (tests bind port 0), once start() succeeded.
  std::optional<std::uint16_t> listening_port() const;

 private:
  void add_broadcast_listeners(Ipv4Address local, std::vector<ListenSocket>& sockets) const;
  void report_broadcast_failure(const std::string& address, const std::system_error& error) const;
  void report_failure(const std::string& line) const;

  const std::string ip_bind_;
  const std::shared_ptr<DatagramSink> sink_;
  const ArtNetReceiverOptions options_;

  mutable std::mutex mutex_;  // guards the poll socket, the bound port and the last poll error
  std::optional<UdpSocket> broadcast_sock_;  // a descriptor of the listening socket, for ArtPoll
  std::optional<std::uint16_t> listening_port_;
  std::error_code last_poll_error_;  // of the latest poll; none when it went out
  ReceiverThread receive_thread_;
};

}  // namespace lumivane
