// SPDX-License-Identifier: Apache-2.0
#include "engine/recordings.h"

#include <algorithm>

#include "engine/recording_text.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

// How soon a recording whose disk refused is ended and its file saved.
constexpr auto RECORDING_CHECK_INTERVAL = 250ms;

}  // namespace

Recordings::~Recordings() {
  if (recording_) recording_->finish();
  for (const auto& saving : saving_) saving->finish();
}

std::optional<std::string> Recordings::start(const WindowThread& window, const std::string& path,
                                             const std::shared_ptr<RunReceiver>& receiver,
                                             const std::optional<std::string>& run_refuses) {
  std::optional<std::string> refused;
  if (recording_) {
    refused = "a recording is under way";
  } else if (run_refuses) {
    refused = run_refuses;
  } else if (!receiver) {
    refused = "this run has no receiver";
  } else {
    auto started = core_->options.open_recording(path, {core_->clock.now(), core_->options.wall_clock()},
                                                 core_->options.recording_sync);
    if (auto* why = std::get_if<std::string>(&started)) {
      refused = std::move(*why);
    } else {
      recording_ = std::get<std::unique_ptr<RunRecording>>(std::move(started));
      receiver->set_tap(recording_->tap());
      tapped_ = receiver;
    }
  }
  if (refused) {
    const std::string line = recording_refused_text(*refused);
    core_->channel->log(line);
    return line;
  }
  core_->channel->log("Recording to " + path + "...");
  const auto slash = path.rfind('/');
  folders_.insert(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
  watch(window, ++started_);
  return std::nullopt;
}

void Recordings::recover_interrupted(const WindowThread&, const std::vector<std::string>& folders) {
  std::set<std::string> all(folders.begin(), folders.end());
  all.insert(folders_.begin(), folders_.end());
  for (const std::string& folder : all) {
    // On standard output as well: the program changed files on disk.
    for (const std::string& line : interrupted_recordings_text(recover_interrupted_recordings_in(folder))) {
      core_->channel->log(line);
      core_->options.diagnostics(line);
    }
  }
}

bool Recordings::stop(const WindowThread&) {
  if (!recording_) return false;
  if (const auto receiver = tapped_.lock()) receiver->set_tap({});
  tapped_.reset();
  RunRecording* recording = saving_.emplace_back(std::move(recording_)).get();
  const std::uint64_t stopped = ++stopped_;
  // The disk's flush and the rename can take seconds on a slow disk: the recording's own
  // thread does them, and what came of it is said back on the window's thread.
  recording->finish_in_background([this, channel = core_->channel, recording, stopped](const RecordingResult& result) {
    channel->post([this, recording, stopped, result](const WindowThread&) { saved(recording, stopped, result); });
  });
  return true;
}

// A stopped recording's file is saved, or could not be. Every outcome goes to the System
// Log; the one shown is the latest recording's, though an earlier one still being saved on
// a slow disk may come after it.
void Recordings::saved(const RunRecording* recording, std::uint64_t stopped, const RecordingResult& result) {
  const auto found = std::ranges::find_if(saving_, [&](const auto& r) { return r.get() == recording; });
  if (found == saving_.end()) return;
  const std::string outcome = recording_outcome_text(result, recording->path());
  core_->channel->log(outcome);
  if (stopped > outcome_shown_for_) {
    outcome_shown_for_ = stopped;
    outcome_ = outcome;
  }
  saving_.erase(found);  // its thread has said all and ends
}

std::optional<std::string> Recordings::saving(const WindowThread&) const {
  // The latest stopped is the last of those being saved, unless it is saved already.
  if (saving_.empty() || outcome_shown_for_ == stopped_) return std::nullopt;
  return saving_.back()->path();
}

std::optional<RecordingProgress> Recordings::progress(const WindowThread&) const {
  if (!recording_) return std::nullopt;
  return recording_->progress(core_->clock.now());
}

// While the recording lasts: a disk that refused ends it, so that its file is saved with
// what it holds and the operator learns why at once.
void Recordings::watch(const WindowThread& window, std::uint64_t number) {
  core_->channel->post_after(window, RECORDING_CHECK_INTERVAL, [this, number](const WindowThread& later) {
    if (!recording_ || started_ != number) return;
    if (recording_->progress(core_->clock.now()).status.failure) {
      stop(later);
      return;
    }
    watch(later, number);
  });
}

}  // namespace lumivane
