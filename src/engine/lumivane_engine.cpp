// SPDX-License-Identifier: Apache-2.0
#include "engine/lumivane_engine.h"

#include "network/sacn_sender.h"

namespace lumivane {

LumivaneEngine::LumivaneEngine(EngineHost& host, EngineOptions options)
    : core_(std::make_shared<EngineCore>(host, std::move(options))),
      run_(core_, hold_.shared_board()) {
  // Runs on whichever thread changed a frame: it only posts.
  display_watch_ = core_->state.frame_changes().add_watch([channel = core_->channel] {
    channel->post([channel](const WindowThread& window) { channel->host(window).frames_changed(); });
  });
}

LumivaneEngine::~LumivaneEngine() {
  core_->run.close();  // every wait of every thread ends
  core_->channel->close(window_);
  hold_.release(window_);
  run_.stop(window_);
  // The parts go in the reverse of their order, each joining its own threads: the
  // recordings after the receiver's thread has ended, so that each file holds all it read.
}

std::size_t LumivaneEngine::background_threads() const {
  return run_.threads_alive() + link_.threads_alive() + tools_.threads_alive() + hold_.threads_alive();
}

bool LumivaneEngine::watch_frames_for_display(std::uint64_t seen) {
  return core_->state.frame_changes().changed_since_or_arm(display_watch_, seen);
}

bool LumivaneEngine::start_app(const std::string& ip, Protocol protocol) {
  return run_.start(
      window_, ip, protocol, [core = core_](const std::string& at) { return OutputTools::open_run_sacn_output(*core, at); },
      [this](const WindowThread& window, const StartedRun& run) { on_started(window, run); });
}

// START's user-interface part, once the receiver listens and the run has begun.
void LumivaneEngine::on_started(const WindowThread& window, const StartedRun& run) {
  EngineHost& host = core_->channel->host(window);
  host.show_running(true);
  tools_.open_run_senders(window, run.ip, run.protocol, run.sacn, run_.receiver());
  host.start_refresh_cycle();
  link_.start(window, run.ticket, host.link_target());
  tools_.start_generator_if_on(window, run.ticket);
}

void LumivaneEngine::stop_app() {
  core_->run.end_run();
  hold_.release(window_);
  run_.stop(window_);
  recordings_.stop(window_);  // after the receiver's thread has ended, so that the file holds all it read
  replays_.end(window_);
  tools_.end_run(window_);
  core_->channel->host(window_).show_running(false);
  core_->channel->log("Stopped.");
}

std::optional<std::string> LumivaneEngine::replay_capture(const std::string& path) {
  if (core_->run.is_closing()) return std::string("the window is closing");
  if (core_->run.is_running() || run_.start_pending(window_)) stop_app();
  if (auto refusal = replays_.open(window_, path)) return refusal;
  core_->state.reset_run_counts();
  core_->begin_events();
  const RunTicket ticket = core_->run.begin_run();
  EngineHost& host = core_->channel->host(window_);
  host.show_running(true);
  core_->channel->log("Replaying " + path + " into the monitor...");
  replays_.play(window_);
  host.start_refresh_cycle();
  link_.start(window_, ticket, host.link_target());
  return std::nullopt;
}

std::optional<std::string> LumivaneEngine::hold(LevelSnapshot snapshot, std::uint8_t priority, const std::string& ip) {
  auto refusal = hold_.hold(window_, std::move(snapshot), priority, ip, tools_.sacn_sender(window_));
  if (!refusal) run_.follow_groups(window_);  // the held universes' groups too
  return refusal;
}

std::optional<std::string> LumivaneEngine::start_recording(const std::string& path) {
  std::optional<std::string> run_refuses;
  if (!core_->run.is_running()) {
    run_refuses = "the monitor is not running";
  } else if (replays_.playing(window_)) {
    run_refuses = "a replay plays a capture already";
  }
  return recordings_.start(window_, path, run_.receiver(), run_refuses);
}

}  // namespace lumivane
