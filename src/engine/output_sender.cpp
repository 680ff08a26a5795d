// SPDX-License-Identifier: Apache-2.0
#include "engine/output_sender.h"

#include "network/sacn_sender.h"

namespace lumivane {

void ToolSenders::close() {
  if (artnet) artnet->close();
  if (sacn) sacn->close();
}

std::shared_ptr<BroadcastArtNetSender> open_output_sender(const std::string& ip, std::uint16_t target_port,
                                                          std::optional<UdpSocket> listener,
                                                          const DiagnosticSink& diagnostics,
                                                          const DiagnosticSink& system_log) {
  if (listener) return std::make_shared<BroadcastArtNetSender>(ip, target_port, std::move(*listener));
  auto sender = std::make_shared<BroadcastArtNetSender>(ip, target_port);
  if (const std::error_code error = sender->bind_error()) {
    if (diagnostics) diagnostics("[ArtNet] Sender Bind Error: " + error.message());
    if (system_log) {
      system_log("Art-Net output could not bind to " + ip + ": " + error.message() +
                 "; ArtDmx leaves from an address the system chooses.");
    }
  }
  return sender;
}

}  // namespace lumivane
