// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/protocol.h"
#include "network/listening_socket.h"
#include "network/multicast_memberships.h"
#include "network/receiver_thread.h"
#include "network/udp_socket.h"
#include "platform/diagnostics.h"
#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

namespace lumivane {

// How the listener reads Art-Net: the port, where ArtPoll goes and where it reports; the
// defaults are the real ones, tests move the ports and catch the diagnostic lines.
struct ArtNetReceiverOptions {
  std::uint16_t port = ARTNET_PORT;
  Ipv4Endpoint poll_target{LIMITED_BROADCAST_IPV4, ARTNET_PORT};
  int receive_buffer_bytes = DEFAULT_RECEIVE_BUFFER_BYTES;
  DiagnosticSink diagnostics = print_diagnostic;
  // Lines for the operator (the System Log) when a listener cannot be opened or a poll
  // cannot be sent, beside the standard-output lines; none when empty.
  DiagnosticSink failures;
  SecondsClock clock = steady_seconds;  // stamps each batch of datagrams
};

// How the listener reads E1.31; tests move the port and catch the lines.
struct SacnReceiverOptions {
  std::uint16_t port = SACN_PORT;
  int receive_buffer_bytes = DEFAULT_RECEIVE_BUFFER_BYTES;
  DiagnosticSink diagnostics = print_diagnostic;
  // A line for the operator (the System Log) when the listener cannot be opened, beside
  // the standard-output line; none when empty.
  DiagnosticSink failures;
  SecondsClock clock = steady_seconds;  // stamps each batch of datagrams
};

// What one listener reads on one local address: Art-Net, sACN or both, each on its port.
struct ListenerSetup {
  std::string ip_bind = "0.0.0.0";
  std::optional<ArtNetReceiverOptions> artnet;
  std::optional<SacnReceiverOptions> sacn;
};

// Listens on one local address for the protocols of its setup and hands every datagram
// to one sink (the intake), from one receive thread that reads all their sockets.
//
// Art-Net: Linux delivers no broadcast to a socket bound to a unicast address, yet most
// Art-Net is broadcast. For a chosen interface address the listener therefore listens on
// three sockets: the address itself (unicast, which a more specific bind wins even
// against another program's wildcard socket), the interface's directed broadcast
// address, and the limited broadcast address filtered to datagrams that arrived on that
// interface. None of these takes unicast away from another program on the same port. On
// "0.0.0.0" one wildcard socket hears everything. ArtPoll leaves from the listening
// socket, so that replies sent to the poll's source port arrive as well as those sent to
// port 6454.
//
// sACN: unicast is heard on the chosen address (or on any local address for "0.0.0.0").
// The multicast groups of the universes given to join_universes() are joined on that
// interface (on every up interface that carries multicast for "0.0.0.0"), over extra
// group sockets (see MulticastMemberships); with none given, no group is joined.
class UdpListener {
 public:
  // The sink is shared with the receive thread, which holds it while it runs.
  UdpListener(ListenerSetup setup, std::shared_ptr<DatagramSink> sink);
  ~UdpListener();
  UdpListener(const UdpListener&) = delete;
  UdpListener& operator=(const UdpListener&) = delete;

  // True when listening for every protocol of the setup; false, after each failed
  // protocol's bind error line, when a socket could not be made or bound (then none
  // listens). A call while running changes nothing and answers true.
  bool start();
  void stop();
  bool running() const { return receive_thread_.running(); }

  // Art-Net: broadcasts ArtPoll from the listening socket; nothing while not listening.
  void send_poll();
  // Art-Net: another descriptor of the socket listening on the chosen address, for
  // sending ArtDmx from the Art-Net port; nothing unless running.
  std::optional<UdpSocket> share_artnet_listener() const;

  // sACN, any thread: belong to the groups of these universes (and leave the others),
  // from the next start() on, or while running from the receive thread's next wake on.
  // Failures print a diagnostic line.
  void join_universes(std::vector<UniverseId> universes);
  // How the groups stood after the latest join, or nothing before the first. Any thread.
  std::optional<MembershipReport> memberships() const;

  // Shows every datagram read while running to `tap` (a recording), refused ones
  // included; an empty tap ends that. Any thread.
  void set_tap(DatagramTap tap) { receive_thread_.set_tap(std::move(tap)); }
  const std::string& ip_bind() const { return setup_.ip_bind; }
  // The port a protocol is actually bound to (tests bind port 0), once start() succeeded.
  std::optional<std::uint16_t> listening_port(Protocol protocol) const;

 private:
  struct Opened;
  // Each opens its protocol's sockets into `opened` and answers the port bound, or says
  // its bind error and answers nothing.
  std::optional<std::uint16_t> open_artnet(Opened& opened) const;
  std::optional<std::uint16_t> open_sacn(Opened& opened);
  void add_broadcast_listeners(Ipv4Address local, std::vector<ListenSocket>& sockets) const;
  void report_artnet_failure(const std::string& line) const;

  const ListenerSetup setup_;
  const std::shared_ptr<DatagramSink> sink_;

  // One start, stop or join at a time; guards the poll socket, the bound ports, the last
  // poll error and the wish of groups.
  mutable std::mutex mutex_;
  // A descriptor of the Art-Net listening socket, shared with a poll or a share under way
  // so that stop() never closes it under them; none when stopped.
  std::shared_ptr<UdpSocket> poll_socket_;
  std::error_code last_poll_error_;       // of the latest poll; none when it went out
  std::optional<std::uint16_t> artnet_port_;
  std::optional<std::uint16_t> sacn_port_;
  std::shared_ptr<MulticastMemberships> memberships_;  // used on the receive thread only
  struct PublishedReport {
    std::mutex mutex;
    std::optional<MembershipReport> report;
  };
  // Written by the receive thread after each join, read by the window's thread.
  const std::shared_ptr<PublishedReport> published_ = std::make_shared<PublishedReport>();
  std::size_t sacn_socket_ = 0;  // the index of sACN's own socket among the thread's sockets
  bool sacn_on_any_ = false;
  std::vector<UniverseId> wanted_universes_;  // the latest wish, for the next start()
  ReceiverThread receive_thread_;
};

}  // namespace lumivane
