// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_core.h"
#include "engine/run_receiver.h"
#include "engine/run_recording.h"
#include "engine/window_thread.h"

namespace lumivane {

// The recordings of runs: the one under way, tapping its run's receiver, and those stopped
// whose files are still being saved on their own threads. The file is made, and the tap
// set, on the window's thread with no lock held; a slow disk delays only that thread.
class Recordings {
 public:
  explicit Recordings(std::shared_ptr<EngineCore> core) : core_(std::move(core)) {}
  // Every file, the one under way included, is whole on disk before it returns; the
  // receiver tapped must have stopped first, so that the file holds all it read.
  ~Recordings();
  Recordings(const Recordings&) = delete;
  Recordings& operator=(const Recordings&) = delete;

  // Every datagram `receiver` reads from now on goes into a new file at `path`; nothing
  // when recording started, else the line saying why not (also logged): a recording under
  // way, then `run_refuses` (why the run cannot be recorded), then a run with no receiver.
  std::optional<std::string> start(const WindowThread& window, const std::string& path,
                                   const std::shared_ptr<RunReceiver>& receiver,
                                   const std::optional<std::string>& run_refuses);
  // Ends the recording under way without waiting for the disk; false when none was.
  bool stop(const WindowThread& window);
  bool recording(const WindowThread&) const { return recording_ != nullptr; }
  std::optional<RecordingProgress> progress(const WindowThread&) const;
  std::optional<std::string> saving(const WindowThread&) const;
  const std::optional<std::string>& outcome(const WindowThread&) const { return outcome_; }
  // Looks in `folders`, and in each folder recorded into since the program started, for
  // recordings a killed or crashed process left unsaved; makes each visible as
  // "<name> (interrupted).pcapng" and says so in the System Log and on standard output.
  void recover_interrupted(const WindowThread& window, const std::vector<std::string>& folders);

 private:
  void watch(const WindowThread& window, std::uint64_t number);
  void saved(const RunRecording* recording, std::uint64_t stopped, const RecordingResult& result);

  const std::shared_ptr<EngineCore> core_;
  std::unique_ptr<RunRecording> recording_;
  std::weak_ptr<RunReceiver> tapped_;  // the receiver the recording under way taps
  std::vector<std::unique_ptr<RunRecording>> saving_;  // stopped, their files being saved
  std::uint64_t started_ = 0;
  std::uint64_t stopped_ = 0;
  std::uint64_t outcome_shown_for_ = 0;  // the number, in order of stopping, of the outcome below
  std::optional<std::string> outcome_;
  std::set<std::string> folders_;  // recorded into since the program started
};

}  // namespace lumivane
