// SPDX-License-Identifier: Apache-2.0
#include "network/listening_socket.h"

namespace lumivane {

Ipv4Address parse_bind_address(const std::string& text) {
  if (auto address = parse_ipv4(text)) return *address;
  throw std::system_error(std::make_error_code(std::errc::invalid_argument));
}

UdpSocket open_listening_socket(Ipv4Endpoint local, int receive_buffer_bytes) {
  UdpSocket socket;
  socket.enable_address_reuse();
  socket.request_receive_buffer(receive_buffer_bytes);
  // Where the system can say, each datagram read carries its count of datagrams it dropped
  // for a full buffer, which the pump counts as the machine's own losses.
  socket.enable_drop_count();
  socket.bind(local);
  return socket;
}

}  // namespace lumivane
