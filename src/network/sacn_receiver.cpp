// SPDX-License-Identifier: Apache-2.0
#include "network/sacn_receiver.h"

#include "network/listening_socket.h"

namespace lumivane {

sACNReceiver::sACNReceiver(std::string ip_bind, PacketCallback callback, SacnReceiverOptions options)
    : ip_bind_(std::move(ip_bind)), callback_(std::move(callback)), options_(std::move(options)) {}

sACNReceiver::~sACNReceiver() { stop(); }

std::optional<bool> sACNReceiver::start() {
  const std::lock_guard lock(mutex_);
  if (receive_thread_.running()) return std::nullopt;
  try {
    UdpSocket socket =
        open_listening_socket({parse_bind_address(ip_bind_), options_.port}, options_.receive_buffer_bytes);
    const std::uint16_t port = socket.local_endpoint().port;
    std::vector<ListenSocket> sockets;
    sockets.push_back({std::move(socket), std::nullopt});
    receive_thread_.launch(std::move(sockets), [this, port](DatagramPump& pump) { _loop(pump, port); });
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

void sACNReceiver::_loop(DatagramPump& pump, std::uint16_t port) {
  options_.diagnostics("[sACN] Listening on " + ip_bind_ + ":" + std::to_string(port));
  pump.run([this](std::span<const std::uint8_t> datagram, Ipv4Address source) {
    handle_datagram(datagram, source);
  });
}

void sACNReceiver::handle_datagram(std::span<const std::uint8_t> datagram, Ipv4Address source) const {
  if (!callback_) return;
  if (const auto packet = decode_sacn(datagram)) {
    callback_(PacketTag::sACN, packet->universe, PacketData{DmxFrame(packet->channels)}, format_ipv4(source));
  }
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
