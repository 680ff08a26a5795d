// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_settings.h"
#include "network/udp_listener.h"

namespace lumivane {

// One run's listener: the protocols it reads on the run's address, one receive thread
// into the run's intake. Only a run that reads Art-Net can poll, only one that reads
// sACN joins groups.
class RunReceiver {
 public:
  RunReceiver(ListenerSetup setup, std::shared_ptr<DatagramSink> sink);
  void start() { listener_.start(); }  // a failure has printed its own line
  void stop() { listener_.stop(); }
  bool offers_poll() const { return reads_artnet_; }
  void send_poll() { listener_.send_poll(); }
  // Another descriptor of the socket listening on the Art-Net port, for the run's ArtDmx
  // to leave from that port; only a started run that reads Art-Net has one.
  std::optional<UdpSocket> share_artnet_listener() const { return listener_.share_artnet_listener(); }
  // The universes whose multicast groups to belong to; only sACN joins any.
  void join_universes(const std::vector<UniverseId>& universes) { listener_.join_universes(universes); }
  // How its groups stand; nothing for a run that joins none.
  std::optional<MembershipReport> memberships() const { return listener_.memberships(); }
  // Shows every datagram the started listener reads, refused ones included, to `tap` on
  // its thread (a recording); an empty tap ends that.
  void set_tap(DatagramTap tap) { listener_.set_tap(std::move(tap)); }

 private:
  const bool reads_artnet_;
  UdpListener listener_;
};

struct RunReceiverPorts {
  ArtNetReceiverOptions artnet;
  SacnReceiverOptions sacn;
};

std::unique_ptr<RunReceiver> make_run_receiver(Protocol protocol, const std::string& ip,
                                               std::shared_ptr<DatagramSink> sink, const RunReceiverPorts& ports);

}  // namespace lumivane
