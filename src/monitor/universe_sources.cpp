// SPDX-License-Identifier: Apache-2.0
#include "monitor/universe_sources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "monitor/sequence_rule.h"
#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

namespace lumivane {

namespace {

SourceStatus status_of(Protocol protocol, bool terminated, bool preview, double last_seen, double now) {
  if (terminated) return SourceStatus::Terminated;
  if (now - last_seen >= UniverseSources::loss_seconds(protocol)) return SourceStatus::Lost;
  return preview ? SourceStatus::Preview : SourceStatus::Live;
}

}  // namespace

bool UniverseSources::live(const Source& source, double now) const {
  return !source.terminated && now - source.view.last_seen < loss_seconds(source.view.protocol);
}

UniverseSources::Source* UniverseSources::find(Protocol protocol, const DmxData& data,
                                               std::uint32_t source_ip) {
  for (Source& source : sources_) {
    if (source.view.protocol != protocol || source.view.ip != source_ip) continue;
    if (protocol == Protocol::ArtNet || source.view.cid == data.cid) return &source;
  }
  return nullptr;
}

UniverseSources::Source* UniverseSources::admit(Protocol protocol, const DmxData& data,
                                                std::uint32_t source_ip, double now) {
  if (sources_.size() >= MAX_SOURCES) {
    // Room is made only from sources that left; the longest silent goes first.
    auto gone = sources_.end();
    for (auto it = sources_.begin(); it != sources_.end(); ++it) {
      if (live(*it, now)) continue;
      if (gone == sources_.end() || it->view.last_seen < gone->view.last_seen) gone = it;
    }
    if (gone == sources_.end()) return nullptr;
    sources_.erase(gone);
  }
  Source& source = sources_.emplace_back();
  source.view.protocol = protocol;
  source.view.ip = source_ip;
  source.view.cid = protocol == Protocol::sACN ? data.cid : Cid{};
  source.view.priority = 0;
  source.view.first_seen = now;
  source.live_since = now;
  return &source;
}

UniverseSources::Result UniverseSources::receive(Protocol protocol, const DmxData& data,
                                                 std::uint32_t source_ip, double now, FramePool& pool) {
  Result result;
  Source* source = find(protocol, data, source_ip);
  if (source == nullptr) {
    source = admit(protocol, data, source_ip, now);
    if (source == nullptr) return {Outcome::TooManySources, false, false, SequenceStep::Next, 0};
    result.new_source = true;
  } else if (!live(*source, now)) {
    // A source that comes back after loss or termination starts its sequence afresh, and
    // joins a node's merge anew.
    source->has_sequence = false;
    source->live_since = now;
    result.returned = true;
  }

  if (source->has_sequence) {
    const SequenceStep step = protocol == Protocol::sACN
                                  ? e131_sequence_step(source->last_sequence, data.sequence)
                                  : artdmx_sequence_step(source->last_sequence, data.sequence);
    result.step = step;
    if (step == SequenceStep::OutOfOrder) {
      ++source->view.sequence_errors;
      // E1.31 discards it; an ArtDmx is still shown, as Art-Net nodes do.
      if (protocol == Protocol::sACN) {
        result.outcome = Outcome::OutOfSequence;
        return result;
      }
    } else if (step == SequenceStep::Jump) {
      ++source->view.jumps;
      // ArtDmx numbers 1 to 255, so its ring is one shorter.
      const int ring = protocol == Protocol::sACN ? 256 : 255;
      result.missed = static_cast<std::uint8_t>((data.sequence - source->last_sequence - 1 + 2 * ring) % ring);
    }
  }
  source->has_sequence = true;
  source->last_sequence = data.sequence;
  source->view.last_seen = now;
  source->rate.tick(now);
  latest_protocol_ = protocol;

  if (protocol == Protocol::sACN) {
    source->view.priority = data.priority;
    source->view.sync_address = data.sync_address;
    source->preview = (data.options & SACN_OPTION_PREVIEW_DATA) != 0;
    const bool was_terminated = source->terminated;
    source->terminated = (data.options & SACN_OPTION_STREAM_TERMINATED) != 0;
    // std::equal, unlike its ranges form here, compares with memcmp.
    if (!std::equal(data.source_name.begin(), data.source_name.end(), source->raw_name.begin(),
                    source->raw_name.end())) {
      std::ranges::fill(source->raw_name, 0);
      std::ranges::copy(data.source_name.first(std::min(data.source_name.size(), source->raw_name.size())),
                        source->raw_name.begin());
      source->view.name = name_field_text(data.source_name);
    }
    // E1.31-2016 §6.2.6: the values of a terminating packet are ignored, and the source
    // leaves the merge at once.
    if (source->terminated) {
      if (was_terminated) return result;
      show(protocol, now, pool);
      result.outcome = Outcome::Shown;
      return result;
    }
    if (data.per_address_priority) {
      source->slot_priorities = data.frame;
      source->slot_priorities_at = now;
      show(protocol, now, pool);
      result.outcome = Outcome::Shown;
      return result;
    }
  }
  source->levels = data.frame;
  source->has_levels = true;
  show(protocol, now, pool);
  result.outcome = Outcome::Shown;
  return result;
}

std::size_t UniverseSources::contenders(Protocol protocol, double now,
                                        std::array<MergeInput, MAX_SOURCES>& inputs,
                                        std::array<std::int16_t, MAX_SOURCES>& indices) const {
  bool any_final = false;  // a live source whose data is not marked preview
  for (const Source& source : sources_) {
    if (source.view.protocol == protocol && live(source, now) && !source.preview && source.has_levels) {
      any_final = true;
    }
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const Source& source = sources_[i];
    if (source.view.protocol != protocol || !live(source, now) || !source.has_levels) continue;
    if (any_final && source.preview) continue;
    // Per-address priority counts while it keeps coming, like the levels themselves.
    const bool slot_priorities_live =
        !source.slot_priorities.empty() && now - source.slot_priorities_at < LOSS_SECONDS;
    // E1.31-2016 §6.2.3: a priority above 200 is not a licence to win; it merges as 200.
    inputs[count] = {&source.levels, slot_priorities_live ? &source.slot_priorities : nullptr,
                     static_cast<std::uint8_t>(std::min(source.view.priority, int{SACN_PRIORITY_MAX}))};
    indices[count++] = static_cast<std::int16_t>(i);
  }
  return count;
}

void UniverseSources::show(Protocol protocol, double now, FramePool& pool) {
  std::array<MergeInput, MAX_SOURCES> inputs;
  std::array<std::int16_t, MAX_SOURCES> indices;
  const std::size_t count = contenders(protocol, now, inputs, indices);
  if (count == 0) return;  // the last frame stays, as a receiver holds its output
  showing_ = true;
  // One source without per-address priority is its own winner: its frame is shown as it
  // came. With 0xDD its slots at priority 0 are not sourced and read 0, alone or not.
  const std::span<const MergeInput> live_inputs(inputs.data(), count);
  if (const auto winner = sole_winner(live_inputs)) {
    shown_ = *live_inputs[*winner].levels;  // shared, not copied
    return;
  }
  shown_ = pool.make_filled(merged_length(live_inputs),
                            [&](std::span<std::uint8_t> out) { merge_levels(live_inputs, out); });
}

double UniverseSources::next_expiry(double now) const {
  double next = std::numeric_limits<double>::infinity();
  const auto consider = [&](double at) {
    if (at > now) next = std::min(next, at);
  };
  for (const Source& source : sources_) {
    if (source.terminated || !source.has_levels) continue;  // a terminated source left at once
    consider(source.view.last_seen + loss_seconds(source.view.protocol));
    if (!source.slot_priorities.empty()) consider(source.slot_priorities_at + LOSS_SECONDS);
  }
  return next;
}

bool UniverseSources::expire(double now, FramePool& pool) {
  if (sources_.empty()) return false;
  const DmxFrame before = shown_;
  show(latest_protocol_, now, pool);
  // A merge made again is a new frame with the same levels: that is no change.
  if (shown_ == before) {
    shown_ = before;
    return false;
  }
  return true;
}

double UniverseSources::packets_per_second(double now) const {
  double total = 0;
  for (const Source& source : sources_) total += live(source, now) ? source.rate.per_second(now) : 0;
  return total;
}

std::size_t UniverseSources::live_sources(double now) const {
  return static_cast<std::size_t>(
      std::ranges::count_if(sources_, [&](const Source& s) { return live(s, now); }));
}

std::size_t UniverseSources::artnet_senders_before(const Source& source, double now) const {
  // A node takes senders in the order they came; of two that came at the same moment, the
  // one kept first.
  const auto index = static_cast<std::size_t>(&source - sources_.data());
  std::size_t before = 0;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const Source& other = sources_[i];
    if (i == index || other.view.protocol != Protocol::ArtNet || !live(other, now)) continue;
    if (other.live_since < source.live_since || (other.live_since == source.live_since && i < index)) ++before;
  }
  return before;
}

std::vector<SourceView> UniverseSources::views(double now) const {
  std::vector<SourceView> views;
  views.reserve(sources_.size());
  for (const Source& source : sources_) {
    SourceView view = source.view;
    view.status = status_of(source.view.protocol, source.terminated, source.preview, source.view.last_seen, now);
    // A source that ended its stream or fell silent sends nothing from then on.
    view.packets_per_second = live(source, now) ? source.rate.per_second(now) : 0;
    view.per_address_priority =
        !source.slot_priorities.empty() && now - source.slot_priorities_at < LOSS_SECONDS;
    // Shared frames: the hover reads each source's level and priority of a channel from them.
    view.levels = source.levels;
    if (view.per_address_priority) view.slot_priorities = source.slot_priorities;
    view.priority_out_of_range = view.priority > SACN_PRIORITY_MAX;
    view.cid_conflict = std::ranges::any_of(sources_, [&](const Source& other) {
      return other.view.protocol == Protocol::sACN && other.view.cid == source.view.cid &&
             other.view.ip != source.view.ip;
    });
    view.beyond_node_merge = source.view.protocol == Protocol::ArtNet && live(source, now) &&
                             artnet_senders_before(source, now) >= ARTNET_NODE_MERGE_SOURCES;
    views.push_back(std::move(view));
  }
  return views;
}

void UniverseSources::owners(double now, std::span<SlotOwner> owners) const {
  std::ranges::fill(owners, SlotOwner{});
  if (sources_.empty()) return;
  // The protocol of the latest data decides, as it did for the shown frame.
  std::array<MergeInput, MAX_SOURCES> inputs;
  std::array<std::int16_t, MAX_SOURCES> indices;
  const std::span<const MergeInput> live_inputs(inputs.data(),
                                                contenders(latest_protocol_, now, inputs, indices));
  std::vector<std::uint8_t> levels(merged_length(live_inputs));
  merge_levels(live_inputs, levels, owners.first(std::min(owners.size(), levels.size())));
  for (SlotOwner& owner : owners) {
    if (owner.source >= 0) owner.source = indices[static_cast<std::size_t>(owner.source)];
  }
}

}  // namespace lumivane
