// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "capture/capture_player.h"
#include "core/frame_pool.h"
#include "engine/engine_core.h"
#include "engine/network_replay.h"
#include "engine/window_thread.h"

namespace lumivane {

// The two ways a capture plays: into the monitor as a run of its own, its datagrams through
// the receivers' decoders at the capture's pace with the monitor's clock on the capture's
// time; and onto the network out of one interface. Each player owns its thread, which
// holds what it delivers to by shared ownership.
class Replays {
 public:
  explicit Replays(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}
  ~Replays();
  Replays(const Replays&) = delete;
  Replays& operator=(const Replays&) = delete;

  // Opens `path` to play into the monitor, paused, with the monitor's clock following it;
  // in words why not (also logged). The player reads the file from play() on, so that what
  // it finds there is said after the caller has said that the replay starts.
  std::optional<std::string> open(const WindowThread& window, const std::string& path);
  void play(const WindowThread&) {
    player_->play();
    player_->start();
  }
  // The monitor's clock goes back to live time, then the player and its thread go.
  void end(const WindowThread& window);
  CapturePlayer* player(const WindowThread&) const { return player_.get(); }
  bool playing(const WindowThread&) const { return player_ != nullptr; }

  // Sends a capture onto the network (see LumivaneEngine::send_capture).
  std::optional<std::string> send(const WindowThread& window, const std::string& path,
                                  const std::string& interface_address, const std::string& destination,
                                  std::optional<double> speed);
  void stop_sending(const WindowThread& window);
  NetworkReplay* network_replay(const WindowThread&) const { return network_replay_.get(); }

 private:
  const std::shared_ptr<EngineCore> core_;
  std::unique_ptr<CapturePlayer> player_;  // the replay into the monitor under way
  std::unique_ptr<NetworkReplay> network_replay_;
};

}  // namespace lumivane
