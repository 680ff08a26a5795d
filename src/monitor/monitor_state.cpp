// SPDX-License-Identifier: Apache-2.0
#include "monitor/monitor_state.h"

#include "network/udp_socket.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivane {

namespace {

constexpr std::size_t UNIVERSE_COUNT = 0x10000;
constexpr double NEVER = std::numeric_limits<double>::quiet_NaN();

bool recent(double stamp, double now) {
  return !std::isnan(stamp) && now - stamp < MonitorState::ACTIVITY_WINDOW_SECONDS;
}

}  // namespace

MonitorState::MonitorState(SecondsClock clock)
    : clock_(std::move(clock)),
      cache_slot_(UNIVERSE_COUNT, NOT_CACHED),
      last_seen_(UNIVERSE_COUNT, NEVER),
      last_tag_(UNIVERSE_COUNT, PacketTag::ArtNet),
      last_source_(UNIVERSE_COUNT) {}

DeviceNews MonitorState::record_packet(PacketTag proto, UniverseId universe, const PacketData& data,
                                       const std::string& src_ip) {
  if (proto == PacketTag::ArtNet || proto == PacketTag::sACN) {
    const auto* frame = std::get_if<DmxFrame>(&data);
    if (frame == nullptr) return DeviceNews::None;
    {
      const std::lock_guard lock(data_lock);
      put_frame_locked(universe, *frame);
      last_seen_[universe] = clock_();
      last_tag_[universe] = proto;
      if (last_source_[universe] != src_ip) last_source_[universe] = src_ip;
    }
    return device_table_.note_sender(src_ip);
  }
  if (proto == PacketTag::PollReply) {
    const auto* reply = std::get_if<PollReplyInfo>(&data);
    if (reply == nullptr) return DeviceNews::None;
    return device_table_.note_reply(src_ip, reply->long_name, reply->oem);
  }
  return DeviceNews::None;
}

void MonitorState::store_frame(UniverseId universe, DmxFrame frame) {
  const std::lock_guard lock(data_lock);
  put_frame_locked(universe, std::move(frame));
}

void MonitorState::put_frame_locked(UniverseId universe, DmxFrame frame) {
  std::int32_t& slot = cache_slot_[universe];
  if (slot == NOT_CACHED) {
    slot = static_cast<std::int32_t>(cache_.size());
    cache_.push_back({universe, std::move(frame)});
  } else {
    cache_[static_cast<std::size_t>(slot)].frame = std::move(frame);  // replaced whole
  }
}

ActivitySnapshot MonitorState::snapshot(std::int64_t net_index, std::int64_t sub,
                                        std::optional<std::int64_t> target) const {
  ActivitySnapshot snapshot;
  const std::int64_t net_base = net_index * 256;
  const std::int64_t base = net_base + sub * 16;
  const std::lock_guard lock(data_lock);
  const double now = clock_();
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
    snapshot.frame = cache_[static_cast<std::size_t>(cache_slot_[static_cast<std::size_t>(*target)])].frame;
  } else {
    static const DmxFrame zeros = DmxFrame::zeros(DMX_CHANNELS);
    snapshot.frame = zeros;
  }
  return snapshot;
}

std::vector<CachedUniverse> MonitorState::cache_snapshot() const {
  const std::lock_guard lock(data_lock);
  return cache_;  // frames are shared, not copied
}

void MonitorState::update_cache_copy(std::vector<CachedUniverse>& copy,
                                     std::vector<std::size_t>& changed) const {
  const std::lock_guard lock(data_lock);
  const std::size_t known = std::min(copy.size(), cache_.size());
  for (std::size_t i = 0; i < known; ++i) {
    if (copy[i].frame.same_buffer(cache_[i].frame)) continue;
    copy[i].frame = cache_[i].frame;
    changed.push_back(i);
  }
  for (std::size_t i = known; i < cache_.size(); ++i) {
    copy.push_back(cache_[i]);
    changed.push_back(i);
  }
}

std::optional<DmxFrame> MonitorState::cached_frame(UniverseId universe) const {
  const std::lock_guard lock(data_lock);
  if (cache_slot_[universe] == NOT_CACHED) return std::nullopt;
  return cache_[static_cast<std::size_t>(cache_slot_[universe])].frame;
}

std::optional<double> MonitorState::last_seen(UniverseId universe) const {
  const std::lock_guard lock(data_lock);
  if (std::isnan(last_seen_[universe])) return std::nullopt;
  return last_seen_[universe];
}

std::vector<UniverseSummary> MonitorState::universe_summaries() const {
  const std::lock_guard lock(data_lock);
  const double now = clock_();
  std::vector<UniverseSummary> rows;
  for (std::size_t u = 0; u < UNIVERSE_COUNT; ++u) {
    if (std::isnan(last_seen_[u])) continue;
    UniverseSummary row;
    row.universe = static_cast<UniverseId>(u);
    row.protocol = last_tag_[u] == PacketTag::sACN ? SourceProtocol::sACN : SourceProtocol::ArtNet;
    row.live_sources = now - last_seen_[u] < SOURCE_LOSS_SECONDS ? 1 : 0;
    row.last_seen = last_seen_[u];
    rows.push_back(row);
  }
  return rows;
}

std::optional<UniverseDetail> MonitorState::universe_detail(UniverseId universe) const {
  const std::lock_guard lock(data_lock);
  if (std::isnan(last_seen_[universe])) return std::nullopt;
  UniverseDetail detail;
  detail.universe = universe;
  if (cache_slot_[universe] != NOT_CACHED)
    detail.frame = cache_[static_cast<std::size_t>(cache_slot_[universe])].frame;
  SourceView source;
  source.protocol = last_tag_[universe] == PacketTag::sACN ? SourceProtocol::sACN : SourceProtocol::ArtNet;
  if (const auto ip = parse_ipv4(last_source_[universe])) source.ip = ntohl(ip->network_order);
  source.last_seen = last_seen_[universe];
  const bool live = clock_() - last_seen_[universe] < SOURCE_LOSS_SECONDS;
  source.status = live ? SourceStatus::Live : SourceStatus::Lost;
  detail.sources.push_back(source);
  if (live) {
    for (std::size_t slot = 0; slot < std::min(detail.frame.size(), DMX_CHANNELS); ++slot) {
      detail.owners[slot] = {0, SlotReason::Single};
    }
  }
  return detail;
}

DropCounts MonitorState::drop_counts() const {
  const std::lock_guard lock(data_lock);
  return drops_;
}

}  // namespace lumivane
