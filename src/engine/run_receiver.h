// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_settings.h"
#include "network/artnet_receiver.h"
#include "network/sacn_receiver.h"

namespace lumivane {

// One run's receiver, of either protocol. Only the Art-Net receiver can poll.
class RunReceiver {
 public:
  virtual ~RunReceiver() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool offers_poll() const { return false; }
  virtual void send_poll() {}
  // Another descriptor of the socket listening on the Art-Net port, for the run's ArtDmx
  // to leave from that port; only a started Art-Net receiver has one.
  virtual std::optional<UdpSocket> share_artnet_listener() const { return std::nullopt; }
  // The universes whose multicast groups to belong to; only sACN joins any.
  virtual void join_universes(const std::vector<UniverseId>&) {}
  // How its groups stand; nothing for a receiver that joins none.
  virtual std::optional<MembershipReport> memberships() const { return std::nullopt; }
  // Shows every datagram the started receiver reads, refused ones included, to `tap` on
  // its thread (a recording); an empty tap ends that.
  virtual void set_tap(DatagramTap tap) = 0;
};

struct RunReceiverPorts {
  ArtNetReceiverOptions artnet;
  SacnReceiverOptions sacn;
};

std::unique_ptr<RunReceiver> make_run_receiver(Protocol protocol, const std::string& ip,
                                               std::shared_ptr<DatagramSink> sink, const RunReceiverPorts& ports);

}  // namespace lumivane
