// SPDX-License-Identifier: Apache-2.0
#include "monitor/monitor_state.h"

#include <algorithm>
#include <cmath>
#include <limits>


namespace lumivane {

namespace {

constexpr std::size_t UNIVERSE_COUNT = 0x10000;
constexpr double NEVER = std::numeric_limits<double>::quiet_NaN();
constexpr double NOT_DUE = std::numeric_limits<double>::infinity();

bool recent(double stamp, double now) {
  return !std::isnan(stamp) && now - stamp < MonitorState::ACTIVITY_WINDOW_SECONDS;
}

}  // namespace

MonitorState::MonitorState(SecondsClock clock, std::function<void()> release_memory)
    : clock_(std::move(clock)),
      release_memory_(std::move(release_memory)),
      cache_slot_(UNIVERSE_COUNT, NOT_CACHED),
      expiry_(UNIVERSE_COUNT, NOT_DUE),
      next_expiry_(NOT_DUE),
      last_seen_(UNIVERSE_COUNT, NEVER),
      last_protocol_(UNIVERSE_COUNT, Protocol::ArtNet),
      sources_(UNIVERSE_COUNT) {}

DeviceNews MonitorState::record_packet(const ReceivedPacket& packet) {
  datagrams_.fetch_add(1, std::memory_order_relaxed);
  if (const auto* reason = std::get_if<DropReason>(&packet.data)) {
    const std::lock_guard lock(data_lock);
    ++drops_[static_cast<std::size_t>(*reason)];
    if (observer_) observer_->on_refused(packet, *reason);
    return DeviceNews::None;
  }
  if (const auto* reply = std::get_if<PollReplyInfo>(&packet.data)) {
    {
      const std::lock_guard lock(data_lock);
      if (observer_) observer_->on_poll_reply(packet.source_ip, *reply, packet.received_at);
    }
    return device_table_.note_reply(packet.source_ip, *reply, packet.received_at);
  }
  if (const auto* sync = std::get_if<SacnSyncPacket>(&packet.data)) {
    const std::lock_guard lock(data_lock);
    sync_.receive(sync->sync_address, packet.received_at);
    if (observer_) observer_->on_sync(sync->sync_address, packet.received_at);
    return DeviceNews::None;
  }
  if (const auto* page = std::get_if<SacnDiscoveryPage>(&packet.data)) {
    const ReleaseAfterUnlock release{*this};
    const std::lock_guard lock(data_lock);
    forget_announcements_locked(packet.received_at);
    // A page naming reserved universes counts once, its valid entries kept.
    if (discovery_.receive(*page, packet.source_ip, packet.received_at) > 0)
      ++drops_[static_cast<std::size_t>(DropReason::UniverseOutOfRange)];
    return DeviceNews::None;
  }
  if (std::holds_alternative<ArtPollInfo>(packet.data)) {
    const std::lock_guard lock(data_lock);
    ++polls_;
    if (observer_) observer_->on_poll(packet.received_at);
    return DeviceNews::None;
  }
  const auto* data = std::get_if<DmxData>(&packet.data);
  if (data == nullptr) return DeviceNews::None;
  bool new_source = false;
  {
    const std::lock_guard lock(data_lock);
    new_source = record_dmx_locked(packet, *data);
  }
  // A sender is looked up in the device table only when it first appears on a
  // universe, so the address is not formatted per datagram.
  if (!new_source) return DeviceNews::None;
  return device_table_.note_sender(packet.source_ip);
}

bool MonitorState::record_dmx_locked(const ReceivedPacket& packet, const DmxData& data) {
  const UniverseId universe = packet.universe;
  auto& sources = sources_[universe];
  if (!sources) sources = std::make_unique<UniverseSources>();
  const auto result = sources->receive(data.protocol, data, packet.source_ip, packet.received_at, merge_frames_);
  if (observer_) observer_->on_dmx({packet, data, data.protocol, result, *sources});
  switch (result.outcome) {
    case UniverseSources::Outcome::OutOfSequence:
      ++drops_[static_cast<std::size_t>(DropReason::OutOfSequence)];
      return false;
    case UniverseSources::Outcome::TooManySources:
      ++drops_[static_cast<std::size_t>(DropReason::TooManySources)];
      return false;
    case UniverseSources::Outcome::Shown:
      if (sources->showing()) put_frame_locked(universe, sources->shown());
      break;
    case UniverseSources::Outcome::Kept:
      break;
  }
  if (data.sync_address != 0 && data.protocol == Protocol::sACN) sync_.note_named(data.sync_address, packet.received_at);
  note_expiry_locked(universe, sources->next_expiry(packet.received_at));
  last_seen_[universe] = packet.received_at;
  last_protocol_[universe] = data.protocol;
  return result.new_source;
}

void MonitorState::note_expiry_locked(UniverseId universe, double at) const {
  // Nothing due: whatever was noted stays, and the next pass finds nothing and lets go.
  if (at == NOT_DUE) return;
  if (expiry_[universe] == NOT_DUE) expiring_.push_back(universe);
  expiry_[universe] = at;
  next_expiry_ = std::min(next_expiry_, at);
}

void MonitorState::expire_locked(double now) const {
  if (observer_) observer_->advance(now);
  if (now < next_expiry_) return;
  double next = NOT_DUE;
  std::erase_if(expiring_, [&](UniverseId universe) {
    double& due = expiry_[universe];
    if (due <= now) {
      UniverseSources& sources = *sources_[universe];
      if (sources.expire(now, merge_frames_) && sources.showing()) put_frame_locked(universe, sources.shown());
      due = sources.next_expiry(now);
    }
    next = std::min(next, due);
    return due == NOT_DUE;
  });
  next_expiry_ = next;
}

void MonitorState::store_frame(UniverseId universe, DmxFrame frame) {
  const std::lock_guard lock(data_lock);
  put_frame_locked(universe, std::move(frame));
}

void MonitorState::put_frame_locked(UniverseId universe, DmxFrame frame) const {
  std::int32_t& slot = cache_slot_[universe];
  if (slot == NOT_CACHED) {
    slot = static_cast<std::int32_t>(cache_.size());
    cache_.push_back({universe, std::move(frame), 1});
  } else {
    CachedUniverse& cached = cache_[static_cast<std::size_t>(slot)];
    // A merge whose winner kept its frame stores that same frame again: no change.
    if (cached.frame.same_buffer(frame)) return;
    cached.frame = std::move(frame);  // replaced whole
    ++cached.version;
  }
  frame_changes_.note();
}

std::optional<double> MonitorState::next_frame_expiry() const {
  const std::lock_guard lock(data_lock);
  if (next_expiry_ == NOT_DUE) return std::nullopt;
  return next_expiry_;
}

ActivitySnapshot MonitorState::snapshot(std::int64_t net_index, std::int64_t sub,
                                        std::optional<std::int64_t> target) const {
  ActivitySnapshot snapshot;
  const std::int64_t net_base = net_index * 256;
  const std::int64_t base = net_base + sub * 16;
  const ReleaseAfterUnlock release{*this};
  const std::lock_guard lock(data_lock);
  const double now = clock_();
  expire_locked(now);
  forget_announcements_locked(now);
  const auto in_range = [](std::int64_t id) {
    return id >= 0 && id < static_cast<std::int64_t>(UNIVERSE_COUNT);
  };
  for (std::int64_t u = 0; u < 16; ++u) {
    if (in_range(base + u) && recent(last_seen_[static_cast<std::size_t>(base + u)], now)) {
      snapshot.active_universes.set(static_cast<std::size_t>(u));
    }
  }
  for (std::int64_t id = net_base; id < net_base + 256; ++id) {
    if (in_range(id) && recent(last_seen_[static_cast<std::size_t>(id)], now)) {
      snapshot.active_subnets.set(static_cast<std::size_t>((id >> 4) & 15));
    }
  }
  if (target && in_range(*target) && cache_slot_[static_cast<std::size_t>(*target)] != NOT_CACHED) {
    const auto at = static_cast<std::size_t>(*target);
    snapshot.frame = cache_[static_cast<std::size_t>(cache_slot_[at])].frame;
    if (sources_[at] && sources_[at]->live_sources(now) == 0 && !std::isnan(last_seen_[at])) {
      snapshot.held_for = now - last_seen_[at];
    }
  } else {
    static const DmxFrame zeros = DmxFrame::zeros(DMX_CHANNELS);
    snapshot.frame = zeros;
  }
  return snapshot;
}

std::vector<CachedUniverse> MonitorState::cache_snapshot() const {
  const std::lock_guard lock(data_lock);
  expire_locked(clock_());
  return cache_;  // frames are shared, not copied
}

void MonitorState::read_cache(const std::function<void(std::span<const CachedUniverse>)>& read) const {
  const std::lock_guard lock(data_lock);
  expire_locked(clock_());
  read(cache_);
}

std::optional<DmxFrame> MonitorState::cached_frame(UniverseId universe) const {
  const std::lock_guard lock(data_lock);
  expire_locked(clock_());
  if (cache_slot_[universe] == NOT_CACHED) return std::nullopt;
  return cache_[static_cast<std::size_t>(cache_slot_[universe])].frame;
}

std::optional<double> MonitorState::last_seen(UniverseId universe) const {
  const std::lock_guard lock(data_lock);
  if (std::isnan(last_seen_[universe])) return std::nullopt;
  return last_seen_[universe];
}

void MonitorState::forget_announcements_locked(double now) const {
  // Past this many forgotten at once, enough memory came free to be worth handing back.
  constexpr std::size_t RELEASE_AFTER_SOURCES = 64;
  // Not here: the system call would keep every other thread waiting for the lock.
  if (discovery_.forget_expired(now) >= RELEASE_AFTER_SOURCES) release_due_.store(true, std::memory_order_relaxed);
}

MonitorState::ReleaseAfterUnlock::~ReleaseAfterUnlock() {
  if (state.release_due_.exchange(false, std::memory_order_relaxed) && state.release_memory_) state.release_memory_();
}

std::vector<UniverseSummary> MonitorState::universe_summaries() const {
  const ReleaseAfterUnlock release{*this};
  const std::lock_guard lock(data_lock);
  const double now = clock_();
  forget_announcements_locked(now);
  std::vector<AnnouncedUniverse> announced = discovery_.announced(now);
  auto next_announced = announced.begin();
  std::vector<UniverseSummary> rows;
  for (std::size_t u = 0; u < UNIVERSE_COUNT; ++u) {
    UniverseSummary row;
    if (next_announced != announced.end() && next_announced->universe == u) {
      row.announced_by = std::move(next_announced->by);
      row.announcers = next_announced->announcers;
      ++next_announced;
    }
    if (std::isnan(last_seen_[u])) {
      if (row.announcers > 0) {
        row.universe = static_cast<UniverseId>(u);
        row.protocol = Protocol::sACN;
        rows.push_back(std::move(row));
      }
      continue;
    }
    row.universe = static_cast<UniverseId>(u);
    row.protocol = last_protocol_[u];
    if (const auto& sources = sources_[u]) {
      row.live_sources = sources->live_sources(now);
      row.packets_per_second = sources->packets_per_second(now);
    }
    row.last_seen = last_seen_[u];
    rows.push_back(std::move(row));
  }
  return rows;
}

void MonitorState::set_observer(std::shared_ptr<RuleObserver> observer) {
  std::shared_ptr<RuleObserver> previous;
  {
    const std::lock_guard lock(data_lock);
    previous = std::exchange(observer_, std::move(observer));
  }
  // The previous one goes here, after the lock: its memory is given back off the receive path.
}

void MonitorState::set_own_cid(const std::array<std::uint8_t, 16>& cid) {
  const std::lock_guard lock(data_lock);
  own_cid_ = cid;
}

std::optional<UniverseDetail> MonitorState::universe_detail(UniverseId universe) const {
  const std::lock_guard lock(data_lock);
  const double now = clock_();
  expire_locked(now);
  const auto& sources = sources_[universe];
  if (!sources && !discovery_.is_announced(universe, now)) return std::nullopt;
  UniverseDetail detail;
  detail.universe = universe;
  if (cache_slot_[universe] != NOT_CACHED) {
    detail.frame = cache_[static_cast<std::size_t>(cache_slot_[universe])].frame;
  }
  if (sources) {
    detail.sources = sources->views(now);
    sources->owners(now, detail.owners);
  }
  for (SourceView& source : detail.sources) {
    source.this_machine = source.protocol == Protocol::sACN && own_cid_ && source.cid == *own_cid_;
    if (source.sync_address == 0) continue;
    const SyncView sync = sync_.view(source.sync_address, now);
    source.sync_arriving = sync.arriving;
    if (is_live(source) && std::ranges::find(detail.syncs, sync.address, &SyncView::address) == detail.syncs.end())
      detail.syncs.push_back(sync);
  }
  std::ranges::sort(detail.syncs, {}, &SyncView::address);
  return detail;
}

void MonitorState::count_drops(DropReason reason, std::uint64_t datagrams) {
  const std::lock_guard lock(data_lock);
  const std::uint64_t total = drops_[static_cast<std::size_t>(reason)] += datagrams;
  // What the system lost is news to whoever watches the rules, as the total so far.
  if (reason == DropReason::ReceiveBufferFull && observer_) observer_->on_system_drops(total, clock_());
}

std::vector<UniverseId> MonitorState::named_sync_addresses() const {
  const std::lock_guard lock(data_lock);
  return sync_.named(clock_());
}

DropCounts MonitorState::drop_counts() const {
  const std::lock_guard lock(data_lock);
  return drops_;
}

void MonitorState::reset_run_counts() {
  const std::lock_guard lock(data_lock);
  drops_ = {};
  polls_ = 0;
  datagrams_.store(0, std::memory_order_relaxed);
}

std::uint64_t MonitorState::polls_heard() const {
  const std::lock_guard lock(data_lock);
  return polls_;
}


}  // namespace lumivane
