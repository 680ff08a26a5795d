// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_player.h"
#include "core/clock.h"
#include "core/frame_pool.h"
#include "engine/engine_host.h"
#include "engine/link_target.h"
#include "engine/monitor_clock.h"
#include "engine/network_replay.h"
#include "engine/one_shot_commands.h"
#include "engine/output_settings.h"
#include "engine/run_receiver.h"
#include "engine/run_recording.h"
#include "engine/snapshot_hold.h"
#include "monitor/monitor_settings.h"
#include "monitor/monitor_state.h"
#include "monitor/run_control.h"
#include "monitor/worker_threads.h"
#include "network/artnet_receiver.h"
#include "platform/diagnostics.h"

namespace lumivane {

class BroadcastArtNetSender;
class SacnSender;

// The ports and sinks the engine uses; tests move them off the real ones.
struct EngineOptions {
  RunReceiverPorts receivers;               // listening ports, poll target, diagnostics
  std::uint16_t output_port = ARTNET_PORT;  // where the run's sender sends ArtDmx
  std::uint16_t sacn_output_port = SACN_PORT;  // where sACN is sent: a hold and the output tools
  SacnDestinationLookup resolve_sacn_destination = resolve_ipv4;  // the typed unicast destination
  DiagnosticSink diagnostics = print_diagnostic;
  SecondsClock clock = steady_seconds;  // live time; a replay runs the monitor on the capture's
  WallClockNs wall_clock = system_time_ns;  // the times a recording gives its datagrams
  FileSync recording_sync = sync_to_disk;   // how a saved recording reaches the disk
  LinkTargetResolver::Lookup resolve_link_target = resolve_ipv4;  // the link's name look-up
};

// The monitor without its window: shared state and settings, the run from START to
// STOP with its receiver, output sender and background threads, and the poll. Calls
// marked "UI thread" come from the window's thread; everything else is thread-safe.
class LumivaneEngine {
 public:
  LumivaneEngine(EngineHost& host, EngineOptions options = {});
  // Ends the run and every background thread, and waits for them; they are all woken
  // at once, so this takes no longer than the datagram or send already under way.
  ~LumivaneEngine();

  MonitorState& state() { return state_; }
  MonitorSettings& settings() { return settings_; }
  OutputSettings& output_settings() { return output_settings_; }
  RunControl& run_control() { return run_; }
  bool is_running() const { return run_.is_running(); }
  // Whether the live run's receiver listens: false before it has bound, when it could not
  // (the System Log says why), between runs and in a replay.
  bool listening() const;
  // The port a run in `protocol` listens on.
  std::uint16_t listening_port(Protocol protocol) const {
    return protocol == Protocol::ArtNet ? options_.receivers.artnet.port : options_.receivers.sacn.port;
  }
  // Background threads still running (start workers, link, generator, commands).
  std::size_t background_threads() const { return workers_.alive(); }
  // Where the engine and the window write their diagnostic lines (standard output).
  const DiagnosticSink& diagnostics() const { return options_.diagnostics; }

  // UI thread, for a display with nothing to draw: true when the frames changed after the
  // count `seen` (MonitorState::frame_changes); otherwise the next change calls
  // EngineHost::frames_changed on the UI thread, once.
  bool watch_frames_for_display(std::uint64_t seen);

  // Receiver threads: every decoded packet, and every refused datagram with its reason.
  void on_packet_received(const ReceivedPacket& packet);

  // The universes whose sACN multicast groups a run belongs to: the selected Net's 256,
  // the selected universe and those open in viewer windows (those E1.31 allows, 1 to
  // 63999), and universe discovery; none when joining is switched off.
  std::vector<UniverseId> viewed_universes() const;
  // Any thread: whether the run belongs to `universe`'s group, for a viewer on it.
  GroupMembership group_membership(UniverseId universe) const;

  // UI thread. START with the chosen address and protocol; ignored while a run is up or
  // an accepted START has not yet reached its user-interface part. True when accepted.
  bool start_app(const std::string& ip, Protocol protocol);
  void stop_app();

  // UI thread. Replays a capture file into the monitor as a run of its own: every datagram
  // to the Art-Net or the sACN port goes through the receivers' decoders at the capture's
  // pace, and the monitor's time rules run on the capture's time. No socket listens; the
  // link forwards as in a live run. A run that is up is stopped first; STOP ends the
  // replay. Nothing when it plays, else why the file cannot be replayed (also logged).
  std::optional<std::string> replay_capture(const std::string& path);
  // The replay under way, for its controls and status; nothing between replays. UI thread.
  CapturePlayer* capture_player() const { return player_.get(); }

  // UI thread, once the operator has confirmed: sends a capture's Art-Net and sACN
  // datagrams onto the network out of the interface with `interface_address`, to their
  // original destinations or, when `destination` is not empty, all to that unicast
  // address; at `speed` times the capture's pace, or as fast as possible without one.
  // Independent of runs. Nothing when it sends, else why not (also logged).
  std::optional<std::string> send_capture(const std::string& path, const std::string& interface_address,
                                          const std::string& destination, std::optional<double> speed);
  void stop_sending_capture();
  NetworkReplay* network_replay() const { return network_replay_.get(); }
  // The operator's and START's poll, logged; while a run is up, polls follow every 3 s.
  void send_poll();

  // Output tools, UI thread. toggle_ai and toggle_fade answer the new state. The blackout
  // and the highlight take the chosen interface address, for a sender of their own when
  // no run is up. They speak the run's protocol, or the chosen one between runs: ArtDmx,
  // or E1.31 as the output settings ask (a choice out of range sends nothing and says why).
  bool toggle_ai();
  bool toggle_fade();
  void do_uni_blackout(int clicked_uni_idx, const std::string& ip);
  void highlight(int start_ch, int stride, const std::string& ip);

  // Snapshot and hold, UI thread. hold() holds `snapshot` on the network at `priority` as
  // this program's sACN source, sent from `ip`, until released; it answers why it cannot,
  // nothing once holding. STOP and close release it. The held universes' groups are joined
  // with the viewed ones, so their other sources can be compared with the snapshot.
  std::optional<std::string> hold(LevelSnapshot snapshot, std::uint8_t priority, const std::string& ip);
  void release_hold();
  const HoldBoard& hold_board() const { return *holder_.board(); }

  // Recording, UI thread. Every datagram the run's receiver reads from now on, refused ones
  // included, goes with its arrival time and addresses into a new pcapng file at `path`,
  // until stop_recording, STOP, a disk that refuses, or the engine's end; each of these
  // saves the file complete and logs what it holds. Nothing when recording started, else
  // the line saying why not (also logged).
  std::optional<std::string> start_recording(const std::string& path);
  // Ends the recording under way, without waiting for the disk: its file is saved on the
  // recording's own thread, and once saved (or not) recording_outcome() and the System Log
  // say what came of it. The file appears under its name only whole; the engine's end
  // waits for every save under way. False when no recording was under way.
  bool stop_recording();
  // What the recording under way holds so far; nothing when none is.
  std::optional<RecordingProgress> recording_progress();
  // The file of the latest recording stopped and not yet saved; nothing when none waits.
  std::optional<std::string> recording_saving() const;
  // The line said when the latest recording stopped was saved, whichever way it ended.
  const std::optional<std::string>& recording_outcome() const { return recording_outcome_; }

  // The run's output sender, shared with whoever sends through it; empty between runs and
  // in an sACN run.
  std::shared_ptr<BroadcastArtNetSender> output_sender() const;
  // UI thread. The sACN run's source, shared likewise; empty between runs, in an Art-Net run
  // and when it could not be opened. STOP closes it, which ends every universe it sent.
  std::shared_ptr<SacnSender> sacn_output() const;

 private:
  void _threaded_start_receiver(std::uint64_t attempt, std::string ip, Protocol protocol);
  void _on_start_ui_update(std::uint64_t attempt, const std::string& ip, Protocol protocol,
                           std::shared_ptr<SacnSender> sacn);
  std::shared_ptr<SacnSender> open_run_sacn_output(const std::string& ip);
  void open_run_artnet_output(const std::string& ip);
  ToolSenders run_senders() const;
  void send_zero_frames_to_generator_universes();
  // One ArtPoll through the run's receiver, logged when `announce`; the device table
  // counts it for the ageing of nodes.
  void poll(bool announce);
  void poll_periodically(RunTicket ticket);
  static std::vector<std::uint32_t> own_addresses();
  void start_ai(RunTicket ticket);
  void start_link(RunTicket ticket, LinkTarget target);
  RunReceiverPorts receiver_options();
  void warn_of_a_small_receive_buffer(Protocol protocol);
  // The context of a blackout or highlight, or nothing when its sACN choice is out of
  // range (said on the System Log with `command` before it).
  std::optional<OneShotContext> one_shot_context(const std::string& ip, const std::string& command);
  PacketCallback packet_callback();
  void follow_viewed_universes(RunTicket ticket);
  void replay_datagram(const CapturedDatagram& datagram);
  void end_replay();
  void join_viewed_universes_locked();
  void take_viewer_universes();
  void watch_recording(std::uint64_t number);
  void recording_saved(const RunRecording* recording, std::uint64_t stopped, const RecordingResult& result);

  EngineHost& host_;
  const EngineOptions options_;
  MonitorClock clock_;  // before state_, which reads it
  MonitorState state_;
  MonitorSettings settings_;
  OutputSettings output_settings_;
  RunControl run_;

  // Accepted STARTs are numbered; a STOP ends every attempt made so far, including one
  // whose worker has not yet stored its receiver.
  mutable std::mutex receiver_mutex_;
  std::uint64_t latest_attempt_ = 0;   // written on the UI thread, under the mutex
  std::uint64_t stopped_through_ = 0;  // likewise
  bool start_pending_ = false;         // UI thread only
  std::unique_ptr<RunReceiver> receiver_;
  std::vector<UniverseId> joined_universes_;  // what receiver_ was last told to join
  mutable std::mutex viewer_mutex_;
  std::vector<UniverseId> viewer_universes_;  // as the host last gave them, under viewer_mutex_

  std::shared_ptr<BroadcastArtNetSender> ai_sender_;  // UI thread only
  std::unique_ptr<RunRecording> recording_;          // UI thread only, like the four below
  std::vector<std::unique_ptr<RunRecording>> saving_;  // stopped, their files being saved
  std::uint64_t recordings_started_ = 0;
  std::uint64_t recordings_stopped_ = 0;
  std::uint64_t outcome_shown_for_ = 0;  // the number, in order of stopping, of the recording below
  std::optional<std::string> recording_outcome_;
  std::shared_ptr<SacnSender> sacn_sender_;           // likewise
  std::atomic<std::uint64_t> generator_generation_{0};
  std::mutex generator_send_mutex_;
  // One link pass at a time, across the forwarders of successive runs.
  std::mutex link_pass_mutex_;
  LinkTargetResolver link_resolver_;
  SnapshotHolder holder_;  // UI thread

  std::unique_ptr<CapturePlayer> player_;  // UI thread only; the replay under way
  FramePool replay_frames_;                // the player's thread only
  // The link sleeps on run_ until the frames change; the display on the host.
  FrameChanges::Watch link_watch_ = 0;
  FrameChanges::Watch display_watch_ = 0;
  std::unique_ptr<NetworkReplay> network_replay_;  // UI thread only

  // Last, so that its destructor joins the threads while everything they use still exists;
  // a worker that fails reports to options_'s sink.
  WorkerThreads workers_{[this](const std::string& what) { options_.diagnostics("Worker Error: " + what); }};
};

}  // namespace lumivane
