// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_player.h"
#include "engine/engine_core.h"
#include "engine/engine_host.h"
#include "engine/external_link.h"
#include "engine/monitor_run.h"
#include "engine/network_replay.h"
#include "engine/output_tools.h"
#include "engine/recordings.h"
#include "engine/replays.h"
#include "engine/run_hold.h"
#include "engine/window_thread.h"

namespace lumivane {

class BroadcastArtNetSender;
class SacnSender;

// The monitor without its window: the shared state and settings behind the parts that do
// the work, each owning its threads: the run (START/STOP, receiver, poll, groups), the
// external link, the output tools, the hold, the recordings and the replays. The engine
// belongs to the window's thread, which makes it and calls its members; those said to be
// for any thread may be called from others too. The parts' members that only the window's
// thread may call take its handle (WindowThread), which this engine and the tasks it posts
// alone hold.
class LumivaneEngine {
 public:
  LumivaneEngine(EngineHost& host, EngineOptions options = {});
  // Ends the run and every background thread, and waits for them; they are all woken
  // at once, so this takes no longer than the datagram or send already under way.
  ~LumivaneEngine();
  LumivaneEngine(const LumivaneEngine&) = delete;
  LumivaneEngine& operator=(const LumivaneEngine&) = delete;

  // Any thread.
  MonitorState& state() { return core_->state; }
  // The state, shared with a thread that reads it for as long as it runs.
  std::shared_ptr<MonitorState> shared_state() { return {core_, &core_->state}; }
  // The events of the latest run or replay; any thread reads them.
  const std::shared_ptr<EventStore>& event_store() const { return core_->events; }
  // A live run's ring of recent datagrams and the clips saved around its events: their
  // sizes, the folder, and which clip holds an event.
  LiveClips& live_clips() { return core_->clips; }
  MonitorSettings& settings() { return core_->settings; }
  OutputSettings& output_settings() { return core_->output_settings; }
  RunControl& run_control() { return core_->run; }
  bool is_running() const { return core_->run.is_running(); }
  // Whether the live run's receiver listens: false before it has bound, when it could not
  // (the System Log says why), between runs and in a replay.
  bool listening() const { return run_.receiver() != nullptr; }
  // The port a run in `protocol` listens on.
  std::uint16_t listening_port(Protocol protocol) const {
    const auto& ports = core_->options.receivers;
    return protocol == Protocol::ArtNet ? ports.artnet.port : ports.sacn.port;
  }
  // Background threads still running (START, link, generator, commands, hold).
  std::size_t background_threads() const;
  // Where the engine and the window write their diagnostic lines (standard output).
  const DiagnosticSink& diagnostics() const { return core_->options.diagnostics; }
  // Receiver threads: every decoded packet, and every refused datagram with its reason.
  void on_packet_received(const ReceivedPacket& packet) { core_->receive(packet); }
  // A receive thread's sink into the monitor, as each run's receiver gets; for benchmarks.
  std::shared_ptr<DatagramSink> intake_sink() { return make_intake_sink(core_); }
  // The universes whose sACN multicast groups a run belongs to: the selected Net's 256,
  // the selected universe, the held ones, those open in viewer windows and the sync
  // addresses that received data names (those E1.31 allows, 1 to 63999), and universe
  // discovery; none when joining is switched off.
  std::vector<UniverseId> viewed_universes() const { return run_.viewed_universes(); }
  // Whether the run belongs to `universe`'s group, for a viewer on it.
  GroupMembership group_membership(UniverseId universe) const { return run_.group_membership(universe); }

  // For a display with nothing to draw: true when the frames changed after the count
  // `seen` (MonitorState::frame_changes); otherwise the next change calls
  // EngineHost::frames_changed on the window's thread, once.
  bool watch_frames_for_display(std::uint64_t seen);

  // START with the chosen address and protocol; ignored while a run is up or an accepted
  // START has not yet reached its user-interface part. True when accepted.
  bool start_app(const std::string& ip, Protocol protocol);
  void stop_app();
  // The operator's and START's poll, logged; while a run is up, polls follow every 3 s.
  void send_poll() { run_.send_poll(window_); }

  // Replays a capture file into the monitor as a run of its own: every datagram to the
  // Art-Net or the sACN port goes through the receivers' decoders at the capture's pace,
  // and the monitor's time rules run on the capture's time. No socket listens; the link
  // forwards as in a live run. A run that is up is stopped first; STOP ends the replay.
  // Nothing when it plays, else why the file cannot be replayed (also logged).
  std::optional<std::string> replay_capture(const std::string& path);
  // The replay under way, for its controls and status; nothing between replays.
  CapturePlayer* capture_player() const { return replays_.player(window_); }
  // Once the operator has confirmed: sends a capture's Art-Net and sACN datagrams onto the
  // network out of the interface with `interface_address`, to their original destinations
  // or, when `destination` is not empty, all to that unicast address; at `speed` times the
  // capture's pace, or as fast as possible without one. Independent of runs. Nothing when
  // it sends, else why not (also logged).
  std::optional<std::string> send_capture(const std::string& path, const std::string& interface_address,
                                          const std::string& destination, std::optional<double> speed) {
    return replays_.send(window_, path, interface_address, destination, speed);
  }
  void stop_sending_capture() { replays_.stop_sending(window_); }
  NetworkReplay* network_replay() const { return replays_.network_replay(window_); }

  // Output tools. toggle_ai and toggle_fade answer the new state. The blackout and the
  // highlight take the chosen interface address, for a sender of their own when no run is
  // up. They speak the run's protocol, or the chosen one between runs: ArtDmx, or E1.31 as
  // the output settings ask (a choice out of range sends nothing and says why).
  bool toggle_ai() { return tools_.toggle_generator(window_); }
  bool toggle_fade() { return tools_.toggle_fade(window_); }
  void do_uni_blackout(int clicked_uni_idx, const std::string& ip) { tools_.blackout(window_, clicked_uni_idx, ip); }
  void highlight(int start_ch, int stride, const std::string& ip) { tools_.highlight(window_, start_ch, stride, ip); }
  // The run's output sender, shared with whoever sends through it; empty between runs and
  // in an sACN run.
  std::shared_ptr<BroadcastArtNetSender> output_sender() const { return tools_.artnet_sender(window_); }
  // The sACN run's source, shared likewise; empty between runs, in an Art-Net run and when
  // it could not be opened. STOP closes it, which ends every universe it sent.
  std::shared_ptr<SacnSender> sacn_output() const { return tools_.sacn_sender(window_); }

  // Snapshot and hold. hold() holds `snapshot` on the network at `priority` as this
  // program's sACN source, sent from `ip`, until released; it answers why it cannot,
  // nothing once holding. STOP and close release it. The held universes' groups are joined
  // with the viewed ones, so their other sources can be compared with the snapshot.
  std::optional<std::string> hold(LevelSnapshot snapshot, std::uint8_t priority, const std::string& ip);
  void release_hold() { hold_.release(window_); }
  // Any thread.
  const HoldBoard& hold_board() const { return hold_.board(); }

  // Recording. Every datagram the run's receiver reads from now on, refused ones included,
  // goes with its arrival time and addresses into a new pcapng file at `path`, until
  // stop_recording, STOP, a disk that refuses, or the engine's end; each of these saves
  // the file complete and logs what it holds. Nothing when recording started, else the
  // line saying why not (also logged).
  std::optional<std::string> start_recording(const std::string& path);
  // Ends the recording under way, without waiting for the disk: its file is saved on the
  // recording's own thread, and once saved (or not) recording_outcome() and the System Log
  // say what came of it. The file appears under its name only whole; the engine's end
  // waits for every save under way. False when no recording was under way.
  bool stop_recording() { return recordings_.stop(window_); }
  // What the recording under way holds so far; nothing when none is.
  std::optional<RecordingProgress> recording_progress() { return recordings_.progress(window_); }
  // The file of the latest recording stopped and not yet saved; nothing when none waits.
  std::optional<std::string> recording_saving() const { return recordings_.saving(window_); }
  // The line said when the latest recording stopped was saved, whichever way it ended.
  const std::optional<std::string>& recording_outcome() const { return recordings_.outcome(window_); }
  // UI thread. Recordings a killed or crashed run left unsaved, in `folders` and in those
  // recorded into since the program started, made visible (Recordings::recover_interrupted).
  void recover_interrupted_recordings(const std::vector<std::string>& folders) {
    recordings_.recover_interrupted(window_, folders);
  }

 private:
  void on_started(const WindowThread& window, const StartedRun& run);
  void begin_replay_run(const std::string& path);

  const WindowThread window_;
  const std::shared_ptr<EngineCore> core_;
  FrameChanges::Watch display_watch_ = 0;
  // Each part owns its threads and what they use: the order below is only the order of
  // the work at the end (see the destructor), not what keeps a thread safe.
  RunHold hold_{core_};
  MonitorRun run_;
  ExternalLink link_{core_};
  OutputTools tools_{core_};
  Recordings recordings_{core_};
  Replays replays_{core_};
};

}  // namespace lumivane
