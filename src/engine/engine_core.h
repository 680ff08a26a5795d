// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_file.h"
#include "core/clock.h"
#include "engine/clip_saver.h"
#include "engine/engine_host.h"
#include "engine/link_target.h"
#include "engine/monitor_clock.h"
#include "engine/sacn_output_choice.h"
#include "engine/output_settings.h"
#include "engine/recent_datagrams.h"
#include "engine/run_receiver.h"
#include "engine/run_recording.h"
#include "engine/intake_sink.h"
#include "engine/window_thread.h"
#include "events/event_store.h"
#include "monitor/monitor_settings.h"
#include "monitor/intake.h"
#include "monitor/monitor_state.h"
#include "engine/run_control.h"
#include "platform/diagnostics.h"

namespace lumivane {

// How a recording's file is made: RunRecording::start unless a test looks inside.
using RecordingOpener =
    std::function<std::variant<std::unique_ptr<RunRecording>, std::string>(const std::string&, RecordingClock, FileSync)>;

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
  RecordingOpener open_recording = RunRecording::start;
  LinkTargetResolver::Lookup resolve_link_target = resolve_ipv4;  // the link's name look-up
  // Where a live run's clips go and how long each is; no folder, no clips.
  ClipSettings clips;
  std::size_t recent_bytes = DatagramRing::DEFAULT_BYTES;  // a live run's ring of recent datagrams
};

// A live run's recent datagrams and the clips around its events, from one START to the
// next: the ring the run's sink keeps its datagrams in, and the saver on its own thread
// that writes the clips. Each START makes them afresh, of the sizes then set.
class LiveClips {
 public:
  LiveClips(std::size_t recent_bytes, ClipSettings settings)
      : recent_bytes_(recent_bytes), settings_(std::move(settings)) {}

  // START's thread: a new ring, and a saver on it for the events `events` takes from now
  // on (none without a clip folder). The run before's saver ends here, with its last clip.
  std::shared_ptr<const RecentDatagrams> begin(const std::shared_ptr<const EventStore>& events, SecondsClock clock,
                                               WallClockNs wall_clock, ClipSaver::Log log);
  // Any thread, as a replay begins: its events earn no clip from the run's ring.
  void stop_taking_events();
  // Any thread. The sizes from the next START on.
  void set_recent_bytes(std::size_t bytes);
  std::size_t recent_bytes() const;
  void set_folder(const std::string& folder);
  ClipSettings settings() const;
  // The ring of the latest live run; empty before the first.
  std::shared_ptr<const DatagramRing> ring() const;
  // Every clip saved and still kept, from every run.
  const std::shared_ptr<ClipIndex>& index() const { return index_; }

 private:
  mutable std::mutex lock_;  // held for no file, thread or allocation of the ring
  std::size_t recent_bytes_;
  ClipSettings settings_;
  std::shared_ptr<const RecentDatagrams> recent_;
  std::shared_ptr<ClipSaver> saver_;
  const std::shared_ptr<ClipIndex> index_ = std::make_shared<ClipIndex>();
};

// The way from the engine's parts and threads to the window: lines for the System Log from
// any thread, and tasks for the window's thread, each given the window's handle. Every
// thread that uses it shares it. The engine closes it as it ends, after joining its
// threads, and a task still queued then finds it closed and does nothing, so no task
// reaches an engine that is gone.
class HostChannel : public std::enable_shared_from_this<HostChannel> {
 public:
  using WindowTask = std::function<void(const WindowThread&)>;

  explicit HostChannel(EngineHost& host) : host_(host) {}

  // Any thread, never blocks.
  void log(const std::string& line) const { host_.log(line); }
  void post(WindowTask task);
  // The window's thread: `task` runs there after `delay`.
  void post_after(const WindowThread&, std::chrono::milliseconds delay, WindowTask task);
  // The host's members for the window's thread alone.
  EngineHost& host(const WindowThread&) const { return host_; }
  // The window's thread, as the engine ends.
  void close(const WindowThread&) { closed_.store(true, std::memory_order_release); }

 private:
  void run(const WindowTask& task) const;  // on the window's thread

  EngineHost& host_;  // the window, which outlives the engine and so every thread it joins
  std::atomic<bool> closed_{false};
  const WindowThread window_;  // handed to the tasks it runs
};

// What the engine's parts share: its options, the monitor's clock, state and settings, the
// run control and the channel to the window. Owned jointly by the engine and by each
// thread that uses it, so nothing a thread reads is freed under it.
struct EngineCore {
  EngineCore(EngineHost& host, EngineOptions engine_options);

  // Any thread: a decoded packet or a refused datagram into the monitor's rules, and what
  // it tells of the devices to the System Log.
  void receive(const ReceivedPacket& packet);
  // Any thread, as a run or a replay begins: its events are found afresh, into the one
  // store the window reads (live times on the monitor's clock, a replay's in its capture's).
  void begin_events();
  // START's thread, as a live run begins: its events, and the ring and clips around them.
  // The ring is what the run's sink keeps each datagram in.
  std::shared_ptr<const RecentDatagrams> begin_live_events();
  // Any thread: what the device table learnt from a datagram of `source_ip`, to the System Log.
  void announce(DeviceNews news, std::uint32_t source_ip) const;
  // The ports the intakes read each protocol on: the receivers'.
  std::vector<Intake::PortRoute> intake_routes() const;

  const EngineOptions options;
  const std::shared_ptr<HostChannel> channel;
  MonitorClock clock;  // before the state, which reads it
  MonitorState state;
  MonitorSettings settings;
  OutputSettings output_settings;
  RunControl run;
  const std::shared_ptr<EventStore> events = std::make_shared<EventStore>();
  LiveClips clips{options.recent_bytes, options.clips};
};

// A receive thread's sink into the monitor: an intake of its own on the receivers' ports,
// its news to the System Log, each datagram kept in `recent` where a live run gives it.
// It holds the core.
std::shared_ptr<DatagramSink> make_intake_sink(const std::shared_ptr<EngineCore>& core,
                                               std::shared_ptr<const RecentDatagrams> recent = nullptr);

}  // namespace lumivane
