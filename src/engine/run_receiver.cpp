// SPDX-License-Identifier: Apache-2.0
#include "engine/run_receiver.h"

#include "network/sacn_receiver.h"

namespace lumivane {

namespace {

class ArtNetRunReceiver final : public RunReceiver {
 public:
  ArtNetRunReceiver(const std::string& ip, std::shared_ptr<DatagramSink> sink, const ArtNetReceiverOptions& options)
      : receiver_(ip, std::move(sink), options) {}
  void start() override { receiver_.start(); }  // a failure has printed its own line
  void stop() override { receiver_.stop(); }
  bool offers_poll() const override { return true; }
  void send_poll() override { receiver_.send_poll(); }
  std::optional<UdpSocket> share_artnet_listener() const override { return receiver_.share_listener(); }
  void set_tap(DatagramTap tap) override { receiver_.set_tap(std::move(tap)); }

 private:
  ArtNetReceiver receiver_;
};

class SacnRunReceiver final : public RunReceiver {
 public:
  SacnRunReceiver(const std::string& ip, std::shared_ptr<DatagramSink> sink, const SacnReceiverOptions& options)
      : receiver_(ip, std::move(sink), options) {}
  void start() override { receiver_.start(); }
  void stop() override { receiver_.stop(); }
  void join_universes(const std::vector<UniverseId>& universes) override {
    receiver_.join_universes(universes);
  }
  std::optional<MembershipReport> memberships() const override { return receiver_.memberships(); }
  void set_tap(DatagramTap tap) override { receiver_.set_tap(std::move(tap)); }

 private:
  sACNReceiver receiver_;
};

}  // namespace

std::unique_ptr<RunReceiver> make_run_receiver(Protocol protocol, const std::string& ip,
                                               std::shared_ptr<DatagramSink> sink, const RunReceiverPorts& ports) {
  if (protocol == Protocol::ArtNet) return std::make_unique<ArtNetRunReceiver>(ip, std::move(sink), ports.artnet);
  return std::make_unique<SacnRunReceiver>(ip, std::move(sink), ports.sacn);
}

}  // namespace lumivane
