// SPDX-License-Identifier: Apache-2.0
#include "engine/clip_saver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>

#include "capture/capture_file.h"
#include "capture/pcapng_blocks.h"
#include "events/event_text.h"
#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

namespace lumivane {

namespace fs = std::filesystem;

struct ClipSaver::Shared {
  std::shared_ptr<const EventStore> events;
  std::shared_ptr<const DatagramRing> ring;
  ClipSettings settings;
  SecondsClock clock;
  Log log;
  std::shared_ptr<ClipIndex> index;
  std::atomic<std::uint64_t> first_event{0};
  std::atomic<std::uint64_t> end_event{UINT64_MAX};
  std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
};

namespace {

constexpr auto LOOK_EVERY = std::chrono::milliseconds(250);
constexpr const char* CLIP_PREFIX = "clip-";

// "clip-2027-01-04T17-30-45.123Z-glitch-u12.pcapng": sorts in time order, and names the
// first event; no character a file system refuses.
std::string clip_name(std::int64_t utc_ns, EventKind kind, UniverseId universe) {
  std::string when = utc_text(utc_ns).substr(0, 23) + "Z";  // to the millisecond
  std::ranges::replace(when, ':', '-');
  return CLIP_PREFIX + when + "-" + std::string(event_kind_name(kind)) + "-u" + std::to_string(universe) + ".pcapng";
}

std::vector<fs::path> clips_in(const fs::path& folder) {
  std::vector<fs::path> clips;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(CLIP_PREFIX, 0) == 0 && it->path().extension() == ".pcapng") clips.push_back(it->path());
  }
  std::ranges::sort(clips);
  return clips;
}

}  // namespace

void ClipIndex::add(Clip clip) {
  const std::lock_guard guard(lock_);
  clips_.push_back(std::move(clip));
}

void ClipIndex::remove(const std::string& path) {
  const std::lock_guard guard(lock_);
  std::erase_if(clips_, [&](const Clip& clip) { return clip.path == path; });
}

std::optional<std::string> ClipIndex::clip_for(const Event& event) const {
  const std::lock_guard guard(lock_);
  for (auto clip = clips_.rbegin(); clip != clips_.rend(); ++clip) {
    if (event.time >= clip->from && event.time <= clip->to && clip->universes.contains(event.universe)) {
      return clip->path;
    }
  }
  return std::nullopt;
}

std::size_t ClipIndex::size() const {
  const std::lock_guard guard(lock_);
  return clips_.size();
}

bool ClipSaver::earns_a_clip(const Event& event) {
  return event.has_universe && event.kind != EventKind::SourceAppeared;
}

std::optional<UniverseId> ClipSaver::data_universe(const CapturedDatagram& datagram) {
  // By what it holds, not its port: each decoder knows its protocol's identifier, and a
  // run may listen on other ports.
  const ArtNetPacket artnet = decode_artnet(datagram.payload);
  if (const auto* dmx = std::get_if<ArtDmxView>(&artnet)) return dmx->universe;
  const SacnPacket packet = decode_sacn(datagram.payload);
  if (const auto* data = std::get_if<SacnDataPacket>(&packet)) return data->universe;
  return std::nullopt;
}

ClipSaver::ClipSaver(std::shared_ptr<const EventStore> events, std::shared_ptr<const DatagramRing> ring,
                     ClipSettings settings, SecondsClock clock, Log log, std::shared_ptr<ClipIndex> index)
    : shared_(std::make_shared<Shared>()) {
  shared_->first_event = events->total();  // a run's own events, not those of the runs before
  shared_->events = std::move(events);
  shared_->ring = std::move(ring);
  shared_->settings = std::move(settings);
  shared_->clock = std::move(clock);
  shared_->log = std::move(log);
  shared_->index = std::move(index);
  thread_ = std::thread([shared = shared_] { run(shared); });
}

void ClipSaver::stop_taking_events() {
  std::uint64_t expected = UINT64_MAX;
  shared_->end_event.compare_exchange_strong(expected, shared_->events->total());
}

ClipSaver::~ClipSaver() {
  {
    const std::lock_guard lock(shared_->lock);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  thread_.join();
}

namespace {

// Writes the clip; the log line says what came of it.
void save_clip(const ClipSettings& settings, const DatagramRing& ring, double from, double to, double first_event,
               EventKind kind, UniverseId first_universe, const std::set<UniverseId>& universes,
               const ClipSaver::Log& log, ClipIndex& index) {
  std::vector<std::uint8_t> bytes;
  append_section_header(bytes, "Lumivane clip");
  append_interface_description(bytes, LinkType::Raw);
  std::size_t datagrams = 0;
  std::optional<std::int64_t> event_ns;
  ring.read(from, to, [&](double at, const CapturedDatagram& datagram) {
    const auto universe = ClipSaver::data_universe(datagram);
    if (!universe || !universes.contains(*universe)) return;
    if (!event_ns && at >= first_event) event_ns = datagram.time_ns - static_cast<std::int64_t>((at - first_event) * 1e9);
    append_udp_datagram(bytes, 0, datagram);
    ++datagrams;
  });
  if (datagrams == 0) {
    log("Clip not saved: the datagrams around the " + std::string(event_kind_name(kind)) +
        " are no longer kept (the ring of recent datagrams is too small for their traffic)");
    return;
  }
  std::error_code error;
  fs::create_directories(settings.folder, error);
  const fs::path path = fs::path(settings.folder) / clip_name(event_ns.value_or(0), kind, first_universe);
  auto created = CaptureFile::create(path.string());
  if (const auto* refusal = std::get_if<std::string>(&created)) {
    log("Clip not saved: " + *refusal);
    return;
  }
  auto& file = *std::get<std::unique_ptr<CaptureFile>>(created);
  if (!file.append(bytes)) {
    log("Clip not saved: " + file.failure().value_or("the disk refused"));
    return;
  }
  if (const auto failure = file.finish()) {
    log("Clip not saved: " + *failure);
    return;
  }
  std::string which = std::to_string(first_universe);
  if (universes.size() > 1) which += " and " + std::to_string(universes.size() - 1) + " more";
  index.add({file.path(), from, to, universes});
  log("Clip saved: " + file.path() + " (" + std::to_string(datagrams) + " datagrams of universe " + which + ")");
  auto clips = clips_in(settings.folder);
  while (clips.size() > settings.max_clips) {
    fs::remove(clips.front(), error);
    index.remove(clips.front().string());
    log("Clips: removed the oldest, " + clips.front().filename().string() + " (at most " +
        std::to_string(settings.max_clips) + " are kept)");
    clips.erase(clips.begin());
  }
}

}  // namespace

void ClipSaver::run(const std::shared_ptr<Shared>& shared) {
  std::uint64_t next_event = shared->first_event;
  std::optional<Pending> pending;
  std::unique_lock lock(shared->lock);
  for (;;) {
    const bool stopping = shared->wake.wait_for(lock, LOOK_EVERY, [&] { return shared->stopping; });
    lock.unlock();
    const ClipSettings& settings = shared->settings;
    const std::uint64_t end = shared->end_event.load();
    const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(end - std::min(end, next_event), SIZE_MAX));
    const auto read = shared->events->read(next_event, most);
    next_event = read.next;
    for (const Event& event : read.events) {
      if (!earns_a_clip(event)) continue;
      if (pending && event.time - settings.before_seconds <= pending->to &&
          event.time + settings.after_seconds - pending->from <= settings.longest_seconds) {
        pending->to = std::max(pending->to, event.time + settings.after_seconds);
        pending->universes.insert(event.universe);
        continue;
      }
      if (pending) {
        save_clip(settings, *shared->ring, pending->from, pending->to, pending->first_event, pending->kind,
                  pending->universe, pending->universes, shared->log, *shared->index);
      }
      pending = Pending{event.time - settings.before_seconds, event.time + settings.after_seconds, event.time,
                        event.kind, event.universe, {event.universe}};
    }
    if (pending && (stopping || shared->clock() >= pending->to)) {
      save_clip(settings, *shared->ring, pending->from, pending->to, pending->first_event, pending->kind,
                pending->universe, pending->universes, shared->log, *shared->index);
      pending.reset();
    }
    if (stopping) return;
    lock.lock();
  }
}

}  // namespace lumivane
