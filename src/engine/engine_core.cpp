// SPDX-License-Identifier: Apache-2.0
#include "engine/engine_core.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "events/event_detector.h"

#include "network/sacn_sender.h"
#include "platform/free_memory.h"

namespace lumivane {

void HostChannel::post(WindowTask task) {
  host_.post([self = shared_from_this(), task = std::move(task)] { self->run(task); });
}

void HostChannel::post_after(const WindowThread&, std::chrono::milliseconds delay, WindowTask task) {
  host_.post_after(delay, [self = shared_from_this(), task = std::move(task)] { self->run(task); });
}

void HostChannel::run(const WindowTask& task) const {
  if (!closed_.load(std::memory_order_acquire)) task(window_);
}

void EngineCore::begin_events() {
  clips.stop_taking_events();
  state.set_observer(std::make_shared<EventDetector>(events));
}

std::shared_ptr<const RecentDatagrams> EngineCore::begin_live_events() {
  state.set_observer(std::make_shared<EventDetector>(events));
  return clips.begin(events, [this] { return clock.now(); }, options.wall_clock,
                     [channel = channel](const std::string& line) { channel->log(line); });
}

std::shared_ptr<const RecentDatagrams> LiveClips::begin(const std::shared_ptr<const EventStore>& events,
                                                        SecondsClock clock, WallClockNs wall_clock,
                                                        ClipSaver::Log log) {
  const auto [bytes, settings, kept] = [this] {
    const std::lock_guard guard(lock_);
    return std::tuple{recent_bytes_, settings_, recent_ ? recent_->ring : nullptr};
  }();
  // The run before's ring, of the same size, is kept: each page of a new one costs the
  // receive thread a fault when first written, several microseconds a datagram through the
  // first lap. What it still holds is older than anything of this run, which clips ask for.
  auto ring = kept && kept->capacity() == DatagramRing::capacity_for(bytes) ? kept : std::make_shared<DatagramRing>(bytes);
  auto recent = std::make_shared<RecentDatagrams>(RecentDatagrams{std::move(ring), RecordingClock{clock(), wall_clock()}});
  std::shared_ptr<ClipSaver> saver;
  if (!settings.folder.empty()) {
    saver = std::make_shared<ClipSaver>(events, recent->ring, settings, std::move(clock), std::move(log), index_);
  }
  std::shared_ptr<ClipSaver> ended;
  {
    const std::lock_guard guard(lock_);
    recent_ = recent;
    ended = std::exchange(saver_, std::move(saver));
  }
  if (ended) ended->stop_taking_events();
  ended.reset();  // joins its thread, which saves the clip under way, with no lock held
  return recent;
}

void LiveClips::stop_taking_events() {
  std::shared_ptr<ClipSaver> saver;
  {
    const std::lock_guard guard(lock_);
    saver = saver_;
  }
  if (saver) saver->stop_taking_events();
}

void LiveClips::set_recent_bytes(std::size_t bytes) {
  const std::lock_guard guard(lock_);
  recent_bytes_ = std::max(bytes, DatagramRing::MIN_BYTES);
}

std::size_t LiveClips::recent_bytes() const {
  const std::lock_guard guard(lock_);
  return recent_bytes_;
}

void LiveClips::set_folder(const std::string& folder) {
  const std::lock_guard guard(lock_);
  settings_.folder = folder;
}

ClipSettings LiveClips::settings() const {
  const std::lock_guard guard(lock_);
  return settings_;
}

std::shared_ptr<const DatagramRing> LiveClips::ring() const {
  const std::lock_guard guard(lock_);
  return recent_ ? recent_->ring : nullptr;
}

EngineCore::EngineCore(EngineHost& host, EngineOptions engine_options)
    : options(std::move(engine_options)),
      channel(std::make_shared<HostChannel>(host)),
      clock(options.clock),
      state(clock.reader(), release_free_memory) {
  state.set_own_cid(local_sacn_cid());
}

void EngineCore::receive(const ReceivedPacket& packet) {
  try {
    announce(state.record_packet(packet), packet.source_ip);
  } catch (const std::exception& error) {
    // Dropped (the lock is already released); only an allocation can fail here.
    options.diagnostics(std::string("Packet Error: ") + error.what());
  }
}

void EngineCore::announce(DeviceNews news, std::uint32_t source_ip) const {
  switch (news) {
    case DeviceNews::NewDevice:
      channel->log("New Device: " + format_ipv4(from_host_order(source_ip)));
      break;
    case DeviceNews::TableFull:
      channel->log("Device List full at " + std::to_string(state.device_table().max_devices()) +
                   " devices: further devices are not listed.");
      break;
    case DeviceNews::PortsFull:
      channel->log("Device List full at " + std::to_string(state.device_table().max_ports()) +
                   " ports: further ports are not listed.");
      break;
    case DeviceNews::None:
      break;
  }
}

std::vector<Intake::PortRoute> EngineCore::intake_routes() const {
  return {{options.receivers.artnet.port, Protocol::ArtNet}, {options.receivers.sacn.port, Protocol::sACN}};
}

std::shared_ptr<DatagramSink> make_intake_sink(const std::shared_ptr<EngineCore>& core,
                                               std::shared_ptr<const RecentDatagrams> recent) {
  return std::make_shared<IntakeSink>(
      core->state, core->intake_routes(),
      [core](DeviceNews news, std::uint32_t source_ip) { core->announce(news, source_ip); }, std::move(recent));
}

}  // namespace lumivane
