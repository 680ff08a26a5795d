// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "network/broadcast_artnet_sender.h"
#include "platform/diagnostics.h"

namespace lumivane {

class SacnSender;

// Where the output tools send: ArtDmx in an Art-Net run or command, E1.31 in an sACN one.
// At most one is set; neither when the output could not be opened.
struct ToolSenders {
  std::shared_ptr<BroadcastArtNetSender> artnet;
  std::shared_ptr<SacnSender> sacn;

  explicit operator bool() const { return artnet || sacn; }
  void close();
};

// An ArtDmx sender for the chosen interface address: from `listener` (the run's Art-Net
// listening socket, so from port 6454) when there is one, else from a socket of its own.
// A socket of its own that cannot bind the address still sends, from wherever the system
// picks; standard output and the System Log say so, since frames from an unexpected
// address may be ignored. Throws std::system_error when no socket can be made.
std::shared_ptr<BroadcastArtNetSender> open_output_sender(const std::string& ip, std::uint16_t target_port,
                                                          std::optional<UdpSocket> listener,
                                                          const DiagnosticSink& diagnostics,
                                                          const DiagnosticSink& system_log);

}  // namespace lumivane
