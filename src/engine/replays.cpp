// SPDX-License-Identifier: Apache-2.0
#include "engine/replays.h"

#include "capture/as_datagram.h"

namespace lumivane {

namespace {

// One captured datagram into the monitor along the road a received one takes, at the
// monitor's time (the capture's, while it replays).
struct ReplayIntake {
  std::shared_ptr<EngineCore> core;
  std::shared_ptr<DatagramSink> intake;  // the player's thread alone uses it

  void operator()(const CapturedDatagram& captured) const {
    // The monitor keeps its sources by IPv4 address; a datagram that came over IPv6 has none
    // to keep it under, and would stand in for another sender's.
    if (captured.endpoints.ipv6) return;
    try {
      intake->take(as_datagram(captured, core->clock.now()));
    } catch (const std::exception& error) {
      core->options.diagnostics(std::string("Packet Error: ") + error.what());
    }
  }
};

}  // namespace

Replays::~Replays() {
  if (player_) {
    core_->clock.follow({});
    player_.reset();
  }
  network_replay_.reset();
}

std::optional<std::string> Replays::open(const WindowThread&, const std::string& path) {
  const auto& ports = core_->options.receivers;
  CapturePlayer::Setup setup;
  setup.path = path;
  setup.ports = {ports.artnet.port, ports.sacn.port};
  setup.deliver = ReplayIntake{core_, make_intake_sink(core_)};
  setup.report = [channel = core_->channel](const std::string& line) { channel->log("Replay: " + line); };
  setup.clock = core_->options.clock;
  // Paused until the monitor's clock follows the capture, so no datagram is stamped before.
  setup.play_at_once = false;
  setup.start_at_once = false;
  auto opened = CapturePlayer::open(std::move(setup));
  if (auto* refusal = std::get_if<std::string>(&opened)) {
    core_->channel->log("Replay: " + *refusal);
    return *refusal;
  }
  player_ = std::get<std::unique_ptr<CapturePlayer>>(std::move(opened));
  // The clock reads the player, which this part keeps until the clock has let go of it.
  core_->clock.follow([player = player_.get()] { return player->capture_seconds(); });
  return std::nullopt;
}

void Replays::end(const WindowThread&) {
  if (!player_) return;
  core_->clock.follow({});
  player_.reset();
}

std::optional<std::string> Replays::send(const WindowThread& window, const std::string& path,
                                         const std::string& interface_address, const std::string& destination,
                                         std::optional<double> speed) {
  stop_sending(window);
  auto target = network_replay_target(interface_address, destination);
  std::optional<std::string> refusal;
  const auto& channel = core_->channel;
  if (auto* why = std::get_if<std::string>(&target)) {
    refusal = *why;
  } else {
    const auto& ports = core_->options.receivers;
    auto started = NetworkReplay::start(path, std::get<NetworkReplayTarget>(target), {ports.artnet.port, ports.sacn.port},
                                        [channel](const std::string& line) { channel->log("Network replay: " + line); },
                                        false);
    if (auto* why_not = std::get_if<std::string>(&started)) {
      refusal = *why_not;
    } else {
      network_replay_ = std::get<std::unique_ptr<NetworkReplay>>(std::move(started));
    }
  }
  if (refusal) {
    channel->log("Network replay: nothing sent: " + *refusal);
    return refusal;
  }
  CapturePlayer& player = network_replay_->player();
  player.set_fastest(!speed);
  if (speed) player.set_speed(*speed);
  channel->log("Network replay: sending " + path + " out of " + interface_address + " to " +
               (destination.empty() ? std::string("the captured destinations") : destination) + "...");
  player.start();  // what it finds in the file is said after this
  return std::nullopt;
}

void Replays::stop_sending(const WindowThread&) {
  if (!network_replay_) return;
  network_replay_->stop();
  core_->channel->log("Network replay: stopped; " + std::to_string(network_replay_->sent()) + " datagrams sent.");
  network_replay_.reset();
}

}  // namespace lumivane
