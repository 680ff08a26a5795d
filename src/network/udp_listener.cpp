// SPDX-License-Identifier: Apache-2.0
#include "network/udp_listener.h"

#include <algorithm>

#include "network/net_interfaces.h"

namespace lumivane {

namespace {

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
                 std::vector<ListenSocket>& sockets, std::size_t sacn_socket, bool on_any,
                 const DiagnosticSink& diagnostics, Published& published) {
  std::error_code error;
  try {
    // The wildcard socket would otherwise take every group joined on the machine as
    // well, and with it each datagram of the groups joined here a second time.
    if (on_any) {
      ListenSocket& main = sockets[sacn_socket];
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

// What start() opened before the thread takes it over.
struct UdpListener::Opened {
  std::vector<ListenSocket> sockets;
  std::optional<UdpSocket> poll_socket;
};

UdpListener::UdpListener(ListenerSetup setup, std::shared_ptr<DatagramSink> sink)
    : setup_(std::move(setup)), sink_(std::move(sink)) {}

UdpListener::~UdpListener() { stop(); }

bool UdpListener::start() {
  const std::lock_guard lock(mutex_);
  if (receive_thread_.running()) return true;
  Opened opened;
  std::optional<std::uint16_t> artnet_port;
  std::optional<std::uint16_t> sacn_port;
  if (setup_.artnet && !(artnet_port = open_artnet(opened))) return false;
  // What was opened closes as `opened` goes: none listens.
  if (setup_.sacn && !(sacn_port = open_sacn(opened))) return false;
  std::vector<std::pair<DiagnosticSink, std::string>> lines;
  if (artnet_port) {
    lines.emplace_back(setup_.artnet->diagnostics,
                       "[ArtNet] Listening on " + setup_.ip_bind + ":" + std::to_string(*artnet_port));
  }
  if (sacn_port) {
    lines.emplace_back(setup_.sacn->diagnostics,
                       "[sACN] Listening on " + setup_.ip_bind + ":" + std::to_string(*sacn_port));
  }
  if (lines.empty()) return false;  // a setup of no protocol listens for nothing
  if (sink_) {
    if (artnet_port) sink_->listening(Protocol::ArtNet, *artnet_port);
    if (sacn_port) sink_->listening(Protocol::sACN, *sacn_port);
  }
  const SecondsClock& clock = setup_.artnet ? setup_.artnet->clock : setup_.sacn->clock;
  const DiagnosticSink& errors = lines.front().first;
  try {
    receive_thread_.launch(
        std::move(opened.sockets), sink_,
        [lines] {
          for (const auto& [say, line] : lines) {
            if (say) say(line);
          }
        },
        clock, errors);
  } catch (const std::system_error& error) {
    errors(std::string(artnet_port ? "[ArtNet]" : "[sACN]") + " Bind Error: " + error.code().message());
    return false;
  }
  if (opened.poll_socket) poll_socket_ = std::make_shared<UdpSocket>(std::move(*opened.poll_socket));
  artnet_port_ = artnet_port;
  sacn_port_ = sacn_port;
  return true;
}

std::optional<std::uint16_t> UdpListener::open_artnet(Opened& opened) const {
  const ArtNetReceiverOptions& options = *setup_.artnet;
  try {
    // A text that is no address fails as a bind does.
    const Ipv4Address local = parse_bind_address(setup_.ip_bind);
    UdpSocket listener = open_listening_socket({local, options.port}, options.receive_buffer_bytes);
    // ArtPoll leaves from the listening socket itself, so from port 6454: a node that answers
    // to the poll's source port (Art-Net uses 6454 at both ends) reaches the listener too.
    listener.enable_broadcast();
    UdpSocket poll_socket = listener.share();
    const auto port = listener.local_endpoint().port;
    opened.sockets.push_back({std::move(listener), std::nullopt});
    add_broadcast_listeners(local, opened.sockets);
    opened.poll_socket = std::move(poll_socket);
    return port;
  } catch (const std::system_error& error) {
    options.diagnostics("[ArtNet] Bind Error: " + error.code().message());
    report_artnet_failure("Art-Net receiver could not listen on " + setup_.ip_bind + ":" +
                          std::to_string(options.port) + ": " + error.code().message());
    return std::nullopt;
  }
}

void UdpListener::add_broadcast_listeners(Ipv4Address local, std::vector<ListenSocket>& sockets) const {
  if (local == ANY_IPV4) return;
  const auto interface = find_local_interface(local);
  if (!interface || !interface->broadcast) return;
  const ArtNetReceiverOptions& options = *setup_.artnet;
  const auto report = [&](Ipv4Address address, const std::system_error& error) {
    report_artnet_failure("Art-Net receiver could not listen for broadcasts on " + format_ipv4(address) + ":" +
                          std::to_string(options.port) + ": " + error.code().message() +
                          "; only datagrams sent to " + setup_.ip_bind + " arrive.");
  };
  // Best effort: unicast already works, and another program holding the port without
  // address reuse must not stop the monitor from starting.
  try {
    sockets.push_back(
        {open_listening_socket({*interface->broadcast, options.port}, options.receive_buffer_bytes), std::nullopt});
  } catch (const std::system_error& error) {
    report(*interface->broadcast, error);
  }
  try {
    UdpSocket limited = open_listening_socket({LIMITED_BROADCAST_IPV4, options.port}, options.receive_buffer_bytes);
    limited.enable_packet_info();
    sockets.push_back({std::move(limited), interface->index});
  } catch (const std::system_error& error) {
    report(LIMITED_BROADCAST_IPV4, error);
  }
}

void UdpListener::report_artnet_failure(const std::string& line) const {
  if (setup_.artnet->failures) setup_.artnet->failures(line);
}

std::optional<std::uint16_t> UdpListener::open_sacn(Opened& opened) {
  const SacnReceiverOptions& options = *setup_.sacn;
  try {
    const Ipv4Address local = parse_bind_address(setup_.ip_bind);
    UdpSocket socket = open_listening_socket({local, options.port}, options.receive_buffer_bytes);
    const std::uint16_t port = socket.local_endpoint().port;
    sacn_socket_ = opened.sockets.size();
    opened.sockets.push_back({std::move(socket), std::nullopt});
    MulticastMemberships::Setup setup;
    setup.port = port;
    setup.interfaces = local == ANY_IPV4 ? multicast_interface_addresses() : std::vector<Ipv4Address>{local};
    setup.only_multicast = local != ANY_IPV4;
    setup.receive_buffer_bytes = options.receive_buffer_bytes;
    setup.broadcasts = broadcast_addresses();
    memberships_ = std::make_shared<MulticastMemberships>(std::move(setup));
    sacn_on_any_ = local == ANY_IPV4;
    // Joined before the thread starts, so a run's groups are in place when START is done.
    apply_joins(*memberships_, wanted_universes_, opened.sockets, sacn_socket_, sacn_on_any_, options.diagnostics,
                *published_);
    return port;
  } catch (const std::system_error& error) {
    options.diagnostics("[sACN] Bind Error: " + error.code().message());
    if (options.failures) {
      options.failures("sACN receiver could not listen on " + setup_.ip_bind + ":" + std::to_string(options.port) +
                       ": " + error.code().message());
    }
    return std::nullopt;
  }
}

void UdpListener::stop() {
  std::shared_ptr<UdpSocket> closing;  // closed outside the lock, by its last holder
  const std::lock_guard lock(mutex_);
  receive_thread_.stop();
  closing = std::move(poll_socket_);
}

void UdpListener::send_poll() {
  std::shared_ptr<UdpSocket> socket;
  {
    const std::lock_guard lock(mutex_);
    socket = poll_socket_;
  }
  if (!socket || !setup_.artnet) return;
  const auto poll = encode_artpoll();
  // Sent outside the lock: a slow send holds up no start, stop or join.
  const std::error_code error = socket->send_to(poll, setup_.artnet->poll_target);
  const std::lock_guard lock(mutex_);
  // The run polls every few seconds: an unplugged interface is said once, not at every
  // poll, and again only when the reason changes or after a poll got through.
  if (error && error != last_poll_error_) {
    setup_.artnet->diagnostics("[ArtNet] Poll Error: " + error.message());
    report_artnet_failure("ArtPoll could not be sent: " + error.message());
  }
  last_poll_error_ = error;
}

std::optional<UdpSocket> UdpListener::share_artnet_listener() const {
  std::shared_ptr<UdpSocket> socket;
  {
    const std::lock_guard lock(mutex_);
    socket = poll_socket_;
  }
  if (!socket) return std::nullopt;
  return socket->share();
}

void UdpListener::join_universes(std::vector<UniverseId> universes) {
  const std::lock_guard lock(mutex_);
  if (!setup_.sacn) return;
  wanted_universes_ = universes;  // what the next start() joins
  if (!receive_thread_.running() || !memberships_) return;
  receive_thread_.post([memberships = memberships_, universes = std::move(universes), socket = sacn_socket_,
                        any = sacn_on_any_, diagnostics = setup_.sacn->diagnostics,
                        published = published_](std::vector<ListenSocket>& sockets) {
    apply_joins(*memberships, universes, sockets, socket, any, diagnostics, *published);
  });
}

std::optional<MembershipReport> UdpListener::memberships() const {
  const std::lock_guard lock(published_->mutex);
  return published_->report;
}

std::optional<std::uint16_t> UdpListener::listening_port(Protocol protocol) const {
  const std::lock_guard lock(mutex_);
  return protocol == Protocol::ArtNet ? artnet_port_ : sacn_port_;
}

}  // namespace lumivane
