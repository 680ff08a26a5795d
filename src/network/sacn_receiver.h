// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "network/listening_socket.h"
#include "network/packet_callback.h"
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
};

// Listens for E1.31 data packets on one local address and hands their levels to its
// callback, on a thread of its own.
//
// No multicast group is joined: the receiver hears sACN sent unicast to the chosen
// address (or to any local address on "0.0.0.0"), and multicast only where the host
// already receives the universe's group for some other reason.
class sACNReceiver {
 public:
  explicit sACNReceiver(std::string ip_bind = "0.0.0.0", PacketCallback callback = {},
                        SacnReceiverOptions options = {});
  ~sACNReceiver();

  // True when listening; false, after the bind error line, when the socket could not be
  // made or bound. While running nothing is opened and the answer is empty.
  std::optional<bool> start();
  void stop();

  bool running() const { return receive_thread_.running(); }
  const std::string& ip_bind() const { return ip_bind_; }
  // The port actually bound (tests bind port 0), once start() succeeded.
  std::optional<std::uint16_t> listening_port() const;

 private:
  void _loop(DatagramPump& pump, std::uint16_t port);
  void handle_datagram(std::span<const std::uint8_t> datagram, Ipv4Address source) const;

  const std::string ip_bind_;
  const PacketCallback callback_;
  const SacnReceiverOptions options_;

  mutable std::mutex mutex_;  // one start or stop at a time; guards the bound port
  std::optional<std::uint16_t> listening_port_;
  ReceiverThread receive_thread_;
};

}  // namespace lumivane
