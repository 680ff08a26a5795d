// SPDX-License-Identifier: Apache-2.0
#include "network/artnet_receiver.h"

#include "network/listening_socket.h"
#include "network/net_interfaces.h"

namespace lumivane {

namespace {

constexpr Ipv4Address ANY_ADDRESS{0};
constexpr Ipv4Address LIMITED_BROADCAST{0xFFFFFFFFu};

}  // namespace

ArtNetReceiver::ArtNetReceiver(std::string ip_bind, std::shared_ptr<DatagramSink> sink, ArtNetReceiverOptions options)
    : ip_bind_(std::move(ip_bind)), sink_(std::move(sink)), options_(std::move(options)) {}

ArtNetReceiver::~ArtNetReceiver() { stop(); }

bool ArtNetReceiver::start() {
  if (running()) return true;
  try {
    const Ipv4Address local = parse_bind_address(ip_bind_);
    std::vector<ListenSocket> sockets;
    UdpSocket listener = open_listening_socket({local, options_.port}, options_.receive_buffer_bytes);
    // ArtPoll leaves from the listening socket itself, so from port 6454: a node that answers
    // to the poll's source port (Art-Net uses 6454 at both ends) reaches the listener too.
    listener.enable_broadcast();
    UdpSocket poll_socket = listener.share();
    const auto port = listener.local_endpoint().port;
    sockets.push_back({std::move(listener), std::nullopt});
    add_broadcast_listeners(local, sockets);
    {
      const std::lock_guard lock(mutex_);
      broadcast_sock_ = std::move(poll_socket);
      listening_port_ = port;
    }
    if (sink_) sink_->listening(Protocol::ArtNet, port);
    receive_thread_.launch(std::move(sockets), sink_,
                           "[ArtNet] Listening on " + ip_bind_ + ":" + std::to_string(port),
                           options_.clock, options_.diagnostics);
    return true;
  } catch (const std::system_error& error) {
    options_.diagnostics("[ArtNet] Bind Error: " + error.code().message());
    report_failure("Art-Net receiver could not listen on " + ip_bind_ + ":" + std::to_string(options_.port) +
                   ": " + error.code().message());
    return false;
  }
}

void ArtNetReceiver::add_broadcast_listeners(Ipv4Address local, std::vector<ListenSocket>& sockets) const {
  if (local == ANY_ADDRESS) return;
  const auto interface = find_local_interface(local);
  if (!interface || !interface->broadcast) return;
  // Best effort: unicast already works, and another program holding the port without
  // address reuse must not stop the monitor from starting.
  try {
    sockets.push_back(
        {open_listening_socket({*interface->broadcast, options_.port}, options_.receive_buffer_bytes),
         std::nullopt});
  } catch (const std::system_error& error) {
    report_broadcast_failure(format_ipv4(*interface->broadcast), error);
  }
  try {
    UdpSocket limited =
        open_listening_socket({LIMITED_BROADCAST, options_.port}, options_.receive_buffer_bytes);
    limited.enable_packet_info();
    sockets.push_back({std::move(limited), interface->index});
  } catch (const std::system_error& error) {
    report_broadcast_failure(format_ipv4(LIMITED_BROADCAST), error);
  }
}

void ArtNetReceiver::report_broadcast_failure(const std::string& address,
                                              const std::system_error& error) const {
  report_failure("Art-Net receiver could not listen for broadcasts on " + address + ":" +
                 std::to_string(options_.port) + ": " + error.code().message() + "; only datagrams sent to " +
                 ip_bind_ + " arrive.");
}

void ArtNetReceiver::report_failure(const std::string& line) const {
  if (options_.failures) options_.failures(line);
}

void ArtNetReceiver::stop() {
  receive_thread_.stop();
  const std::lock_guard lock(mutex_);
  if (broadcast_sock_) broadcast_sock_->close();
}

void ArtNetReceiver::send_poll() {
  const std::lock_guard lock(mutex_);
  if (!broadcast_sock_) return;
  const auto poll = encode_artpoll();
  const std::error_code error = broadcast_sock_->send_to(poll, options_.poll_target);
  // The run polls every few seconds: an unplugged interface is said once, not at every
  // poll, and again only when the reason changes or after a poll got through.
  if (error && error != last_poll_error_) {
    options_.diagnostics("[ArtNet] Poll Error: " + error.message());
    report_failure("ArtPoll could not be sent: " + error.message());
  }
  last_poll_error_ = error;
}

std::optional<UdpSocket> ArtNetReceiver::share_listener() const {
  const std::lock_guard lock(mutex_);
  if (!broadcast_sock_ || broadcast_sock_->native_handle() < 0) return std::nullopt;
  return broadcast_sock_->share();
}

std::optional<std::uint16_t> ArtNetReceiver::listening_port() const {
  const std::lock_guard lock(mutex_);
  return listening_port_;
}

}  // namespace lumivane
