// SPDX-License-Identifier: Apache-2.0
#include "engine/receive_buffer_check.h"

#include "network/udp_socket.h"

namespace lumivane {

namespace {

constexpr int KIB = 1024;
constexpr int MIB = 1024 * KIB;

std::string size_text(int bytes) {
  if (bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
  return std::to_string((bytes + KIB / 2) / KIB) + " KiB";
}

}  // namespace

int granted_receive_buffer(int asked_bytes) {
  // A socket of its own, asking as the listening sockets do: the grant depends on the
  // process's privilege and the system's limit, not on the socket.
  UdpSocket probe;
  probe.request_receive_buffer(asked_bytes);
  return probe.receive_buffer_bytes() / 2;
}

std::optional<std::string> receive_buffer_warning(int asked_bytes, int granted_bytes) {
  if (granted_bytes >= asked_bytes / 2) return std::nullopt;
  return "Receive buffer: the system granted " + size_text(granted_bytes) + " of the " + size_text(asked_bytes) +
         " asked for, so datagrams may be lost at high rates. To raise the limit: sudo sysctl -w "
         "net.core.rmem_max=" +
         std::to_string(asked_bytes) + " (and in /etc/sysctl.d/ to keep it), then STOP and START.";
}

}  // namespace lumivane
