// SPDX-License-Identifier: Apache-2.0
#include "engine/run_receiver.h"

namespace lumivane {

RunReceiver::RunReceiver(ListenerSetup setup, std::shared_ptr<DatagramSink> sink)
    : reads_artnet_(setup.artnet.has_value()), listener_(std::move(setup), std::move(sink)) {}

std::unique_ptr<RunReceiver> make_run_receiver(Protocol protocol, const std::string& ip,
                                               std::shared_ptr<DatagramSink> sink, const RunReceiverPorts& ports) {
  ListenerSetup setup;
  setup.ip_bind = ip;
  if (protocol == Protocol::ArtNet) {
    setup.artnet = ports.artnet;
  } else {
    setup.sacn = ports.sacn;
  }
  return std::make_unique<RunReceiver>(std::move(setup), std::move(sink));
}

}  // namespace lumivane
