// SPDX-License-Identifier: Apache-2.0
#include "network/sacn_receiver.h"

#include <algorithm>

#include "network/listening_socket.h"
#include "network/multicast_memberships.h"
#include "network/net_interfaces.h"

namespace lumivane {

namespace {

constexpr Ipv4Address ANY_ADDRESS{0};

// 255.255.255.255 and the directed broadcast address of every interface that is up.
std::vector<Ipv4Address> broadcast_addresses() {
  std::vector<Ipv4Address> found = {LIMITED_BROADCAST_IPV4};
  for (const InterfaceAddress& up : up_interface_ipv4_addresses()) {
    const auto address = parse_ipv4(up.address);
    const auto local = address ? find_local_interface(*address) : std::nullopt;
    if (local && local->broadcast && std::ranges::find(found, *local->broadcast) == found.end())
      found.push_back(*local->broadcast);
  }
  return found;
}

template <typename Published>
void apply_joins(MulticastMemberships& memberships, const std::vector<UniverseId>& universes,
                 std::vector<ListenSocket>& sockets, bool listens_on_any, const DiagnosticSink& diagnostics,
                 Published& published) {
  std::error_code error;
  try {
    // The wildcard socket would otherwise take every group joined on the machine as
    // well, and with it each datagram of the groups joined here a second time.
    if (listens_on_any) {
      ListenSocket& main = sockets.front();
      if (!main.socket.set_multicast_all(universes.empty())) {
        // The system cannot be told: the main socket leaves the groups' datagrams to the
        // group sockets while there are any.
        if (universes.empty()) {
          main.own_groups.reset();
        } else {
          main.own_groups.emplace();
          if (!main.socket.reports_packet_info()) main.socket.enable_packet_info();
        }
      }
    }
    error = memberships.apply(universes, sockets);
  } catch (const std::system_error& failure) {
    error = failure.code();
  }
  if (error) diagnostics("[sACN] Multicast Join Error: " + error.message());
  MembershipReport report = memberships.report();
  const std::lock_guard lock(published.mutex);
  published.report = std::move(report);
}

}  // namespace

sACNReceiver::sACNReceiver(std::string ip_bind, std::shared_ptr<DatagramSink> sink, SacnReceiverOptions options)
    : ip_bind_(std::move(ip_bind)), sink_(std::move(sink)), options_(std::move(options)) {}

sACNReceiver::~sACNReceiver() { stop(); }

bool sACNReceiver::start() {
  const std::lock_guard lock(mutex_);
  if (receive_thread_.running()) return true;
  try {
    const Ipv4Address local = parse_bind_address(ip_bind_);
    UdpSocket socket = open_listening_socket({local, options_.port}, options_.receive_buffer_bytes);
    const std::uint16_t port = socket.local_endpoint().port;
    std::vector<ListenSocket> sockets;
    sockets.push_back({std::move(socket), std::nullopt});
    MulticastMemberships::Setup setup;
    setup.port = port;
    setup.interfaces =
        local == ANY_ADDRESS ? multicast_interface_addresses() : std::vector<Ipv4Address>{local};
    setup.only_multicast = local != ANY_ADDRESS;
    setup.receive_buffer_bytes = options_.receive_buffer_bytes;
    setup.broadcasts = broadcast_addresses();
    memberships_ = std::make_shared<MulticastMemberships>(std::move(setup));
    listens_on_any_ = local == ANY_ADDRESS;
    // Joined before the thread starts, so a run's groups are in place when START is done.
    apply_joins(*memberships_, initial_universes_, sockets, listens_on_any_, options_.diagnostics, *published_);
    if (sink_) sink_->listening(Protocol::sACN, port);
    receive_thread_.launch(std::move(sockets), sink_, "[sACN] Listening on " + ip_bind_ + ":" + std::to_string(port),
                           options_.clock, options_.diagnostics);
    listening_port_ = port;
    return true;
  } catch (const std::system_error& error) {
    options_.diagnostics("[sACN] Bind Error: " + error.code().message());
    if (options_.failures) {
      options_.failures("sACN receiver could not listen on " + ip_bind_ + ":" +
                        std::to_string(options_.port) + ": " + error.code().message());
    }
    return false;
  }
}

void sACNReceiver::join_universes(std::vector<UniverseId> universes) {
  const std::lock_guard lock(mutex_);
  initial_universes_ = universes;  // what the next start() joins
  if (!receive_thread_.running()) return;
  receive_thread_.post([memberships = memberships_, universes = std::move(universes), any = listens_on_any_,
                        diagnostics = options_.diagnostics, published = published_](std::vector<ListenSocket>& sockets) {
    apply_joins(*memberships, universes, sockets, any, diagnostics, *published);
  });
}

std::optional<MembershipReport> sACNReceiver::memberships() const {
  const std::lock_guard lock(published_->mutex);
  return published_->report;
}

void sACNReceiver::stop() {
  const std::lock_guard lock(mutex_);
  receive_thread_.stop();
}

std::optional<std::uint16_t> sACNReceiver::listening_port() const {
  const std::lock_guard lock(mutex_);
  return listening_port_;
}

}  // namespace lumivane
