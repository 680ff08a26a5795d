// SPDX-License-Identifier: Apache-2.0
#include "support/udp_capture.h"

#include <random>
#include <system_error>

#include "network/net_interfaces.h"
#include "network/socket_wait.h"

namespace lumivane::testing {

UdpCapture::UdpCapture(std::uint16_t port, const char* address, bool reuse) {
  if (reuse) socket_.enable_address_reuse();
  socket_.bind({*parse_ipv4(address), port});
  port_ = socket_.local_endpoint().port;
}

std::optional<Captured> UdpCapture::next(std::chrono::milliseconds timeout) {
  SocketWait wait = readable_wait(socket_.native_handle());
  std::error_code error;
  if (wait_for_sockets({&wait, 1}, timeout, error) <= 0) return std::nullopt;
  std::vector<std::uint8_t> buffer(70000);
  ReceivedDatagram datagram;
  if (socket_.try_receive(buffer, datagram)) return std::nullopt;
  buffer.resize(datagram.size);
  return Captured{std::move(buffer), {datagram.source, datagram.source_port}};
}

std::vector<Captured> UdpCapture::drain(std::chrono::milliseconds quiet) {
  std::vector<Captured> all;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto one = next(quiet);
    if (!one) break;
    all.push_back(std::move(*one));
  }
  return all;
}

std::vector<std::uint16_t> free_udp_ports(std::size_t count) {
  // Chosen below the system's ephemeral range (32768 and up): a port the system handed
  // out would be free again once the probe closes, and the next test process binding port
  // 0 could be given it before the receiver binds it. Tests running beside each other
  // choose at random, so they seldom try the same one.
  constexpr std::uint16_t FIRST = 20000;
  constexpr std::uint16_t LAST = 32767;
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> pick(FIRST, LAST);
  std::vector<UdpSocket> probes;  // all held at once, so the ports differ
  std::vector<std::uint16_t> ports;
  while (ports.size() < count) {
    const auto port = static_cast<std::uint16_t>(pick(random));
    UdpSocket probe;
    try {
      probe.bind({*parse_ipv4("127.0.0.1"), port});
    } catch (const std::system_error&) {
      continue;  // taken
    }
    ports.push_back(port);
    probes.push_back(std::move(probe));
  }
  return ports;
}

void send_to_loopback(std::uint16_t port, const std::vector<std::uint8_t>& datagram) {
  UdpSocket socket;
  socket.send_to(datagram, {*parse_ipv4("127.0.0.1"), port});
}

}  // namespace lumivane::testing
