// SPDX-License-Identifier: Apache-2.0
#include "events/event_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "wire/artnet_codec.h"
#include "wire/sacn_codec.h"

namespace lumivane {

namespace {

constexpr double NOT_DUE = std::numeric_limits<double>::infinity();

bool all_zero(std::span<const std::uint8_t> values) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= values.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, values.data() + i, 8);
    any |= word;
  }
  for (; i < values.size(); ++i) any |= values[i];
  return any == 0;
}

std::int16_t level(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

void GlitchMutes::mute_universe(UniverseId universe, bool muted) {
  const std::lock_guard lock(lock_);
  if (muted) universes_.insert(universe); else universes_.erase(universe);
}

void GlitchMutes::mute_channel(UniverseId universe, std::uint16_t channel, bool muted) {
  const std::lock_guard lock(lock_);
  if (muted) channels_.insert({universe, channel}); else channels_.erase({universe, channel});
}

bool GlitchMutes::muted(UniverseId universe, std::uint16_t channel) const {
  const std::lock_guard lock(lock_);
  return universes_.contains(universe) || channels_.contains({universe, channel});
}

struct EventDetector::SourceWatch {
  Protocol protocol = Protocol::ArtNet;
  std::uint32_t ip = 0;
  Cid cid{};
  std::array<std::uint8_t, SACN_SOURCE_NAME_SIZE> raw_name{};
  std::uint32_t id = NO_SOURCE;
  double last_seen = 0;
  double last_levels_at = 0;
  bool has_levels = false;
  bool lost = false;
  bool terminated = false;
  int priority = -1;
  std::uint16_t sync_address = 0;
  bool per_address = false;
  double per_address_at = 0;
  std::array<std::uint8_t, DMX_CHANNELS> slot_priorities{};
  double usual_interval = 0;
  std::uint32_t intervals = 0;
  bool slow = false;
  std::unique_ptr<GlitchWatch> glitches;  // none once the detector holds its most
};

struct EventDetector::UniverseWatch {
  std::vector<std::unique_ptr<SourceWatch>> sources;
  enum class Lit : std::uint8_t { Unknown, Lit, Dark } lit = Lit::Unknown;
  std::unique_ptr<GlitchWatch> merge_glitches;  // while several sources contend
  // The winner of each slot and how often it changed in the second since fight_window.
  std::array<std::int16_t, DMX_CHANNELS> owner{};
  std::array<std::uint8_t, DMX_CHANNELS> owner_changes{};
  double fight_window = -1;
  bool fight_said = false;
  std::uint64_t owner_fills = 0;
};

EventDetector::EventDetector(std::shared_ptr<EventStore> store, std::shared_ptr<GlitchMutes> mutes)
    : store_(std::move(store)), mutes_(std::move(mutes)), universes_(0x10000), next_due_(NOT_DUE) {}

EventDetector::~EventDetector() = default;

void EventDetector::due_at(double at) { next_due_ = std::min(next_due_, at); }

void EventDetector::emit(Event event) { store_->add(event); }

std::uint32_t EventDetector::address_source(Protocol protocol, std::uint32_t ip) {
  const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(protocol)} << 32) | ip;
  if (const auto found = address_sources_.find(key); found != address_sources_.end()) return found->second;
  EventSource source;
  source.protocol = protocol;
  source.ip = ip;
  const std::uint32_t id = store_->intern(source);
  if (address_sources_.size() < EventStore::MAX_SOURCES) address_sources_.emplace(key, id);
  return id;
}

EventDetector::UniverseWatch& EventDetector::universe(UniverseId id) {
  auto& watch = universes_[id];
  if (!watch) {
    watch = std::make_unique<UniverseWatch>();
    watch->owner.fill(-1);
    watched_.push_back(id);
  }
  return *watch;
}

EventDetector::SourceWatch& EventDetector::find_or_add(UniverseWatch& watch, const DmxDecision& decision,
                                                       bool& added) {
  const auto& data = decision.data;
  const std::uint32_t ip = decision.packet.source_ip;
  for (auto& source : watch.sources) {
    if (source->protocol != decision.protocol || source->ip != ip) continue;
    if (decision.protocol == Protocol::ArtNet || source->cid == data.cid) return *source;
  }
  added = true;
  if (watch.sources.size() >= MAX_SOURCES_PER_UNIVERSE) {
    auto oldest = std::ranges::min_element(watch.sources, {}, [](const auto& s) { return s->last_seen; });
    if ((*oldest)->glitches) --glitch_watches_;
    watch.sources.erase(oldest);
  }
  auto source = std::make_unique<SourceWatch>();
  if (glitch_watches_ < MAX_GLITCH_WATCHES) {
    source->glitches = std::make_unique<GlitchWatch>();
    ++glitch_watches_;
  }
  source->protocol = decision.protocol;
  source->ip = ip;
  if (decision.protocol == Protocol::sACN) source->cid = data.cid;
  EventSource identity;
  identity.protocol = decision.protocol;
  identity.ip = ip;
  if (decision.protocol == Protocol::sACN) {
    identity.cid = data.cid;
    identity.has_cid = true;
    std::ranges::copy(data.source_name.first(std::min(data.source_name.size(), source->raw_name.size())),
                      source->raw_name.begin());
    identity.name = name_field_text(data.source_name);
  }
  source->id = store_->intern(identity);
  watch.sources.push_back(std::move(source));
  return *watch.sources.back();
}

void EventDetector::on_dmx(const DmxDecision& decision) {
  const double now = decision.packet.received_at;
  advance(now);
  const UniverseId id = decision.packet.universe;
  const auto& data = decision.data;
  const auto outcome = decision.result.outcome;
  if (outcome == UniverseSources::Outcome::TooManySources) {
    Event event = event_of(now, EventKind::RuleViolation, id, address_source(decision.protocol, decision.packet.source_ip));
    event.detail = EventCase::TooManySources;
    emit(event);
    return;
  }
  UniverseWatch& watch = universe(id);
  bool added = false;
  SourceWatch& source = find_or_add(watch, decision, added);
  const bool terminating =
      decision.protocol == Protocol::sACN && (data.options & SACN_OPTION_STREAM_TERMINATED) != 0;

  if (decision.protocol == Protocol::sACN && !added &&
      !std::equal(data.source_name.begin(), data.source_name.end(), source.raw_name.begin(), source.raw_name.end())) {
    source.raw_name.fill(0);
    std::ranges::copy(data.source_name.first(std::min(data.source_name.size(), source.raw_name.size())),
                      source.raw_name.begin());
    EventSource identity;
    identity.protocol = Protocol::sACN;
    identity.ip = source.ip;
    identity.cid = source.cid;
    identity.has_cid = true;
    identity.name = name_field_text(data.source_name);
    source.id = store_->intern(identity);
  }

  if (added) {
    emit(event_of(now, EventKind::SourceAppeared, id, source.id));
    if (decision.protocol == Protocol::sACN) {
      for (const auto& other : watch.sources) {
        if (other.get() == &source || other->protocol != Protocol::sACN || other->cid != source.cid ||
            other->ip == source.ip || other->lost)
          continue;
        Event event = event_of(now, EventKind::CidConflict, id, source.id);
        event.other = other->id;
        emit(event);
        break;
      }
    }
  } else if ((source.lost || source.terminated) && !terminating) {
    emit(event_of(now, EventKind::SourceReturned, id, source.id));
    source.intervals = 0;  // its rate is learned afresh
    source.slow = false;
  }
  const bool was_live = !added && !source.lost && !source.terminated;
  source.lost = false;

  if (outcome == UniverseSources::Outcome::OutOfSequence || decision.result.step == SequenceStep::OutOfOrder) {
    emit(event_of(now, EventKind::SequenceError, id, source.id));
    // E1.31 discards it: nothing else of it counts, not even its time.
    if (outcome == UniverseSources::Outcome::OutOfSequence) return;
  } else if (decision.result.step == SequenceStep::Jump) {
    Event event = event_of(now, EventKind::SequenceGap, id, source.id);
    // Twenty or more behind is a restart of the sequence, not packets lost.
    if (decision.result.missed >= 256 - 20) event.detail = EventCase::Restarted;
    else event.value = decision.result.missed;
    emit(event);
  }

  if (terminating) {
    if (!source.terminated) emit(event_of(now, EventKind::SourceTerminated, id, source.id));
    source.terminated = true;
    source.last_seen = now;
    return;
  }
  source.terminated = false;

  if (decision.protocol == Protocol::sACN) {
    if (source.priority >= 0 && source.priority != data.priority) {
      Event event = event_of(now, EventKind::PriorityChanged, id, source.id);
      event.before = level(source.priority);
      event.after = level(data.priority);
      emit(event);
    }
    source.priority = data.priority;
    if (data.priority > SACN_PRIORITY_MAX) {
      Event event = event_of(now, EventKind::RuleViolation, id, source.id);
      event.detail = EventCase::PriorityAbove200;
      event.after = level(data.priority);
      emit(event);
    }
    if (!added && source.sync_address != data.sync_address) {
      Event event = event_of(now, EventKind::SyncChanged, id, source.id);
      event.detail = source.sync_address == 0 ? EventCase::SyncSet
                     : data.sync_address == 0 ? EventCase::SyncCleared
                                              : EventCase::SyncMoved;
      event.before = level(source.sync_address);
      event.after = level(data.sync_address);
      emit(event);
    }
    source.sync_address = data.sync_address;
  }
  source.last_seen = now;
  due_at(now + UniverseSources::loss_seconds(decision.protocol));

  if (data.per_address_priority) {
    const auto values = data.frame.values();
    std::array<std::uint8_t, DMX_CHANNELS> priorities{};
    std::memcpy(priorities.data(), values.data(), std::min(values.size(), priorities.size()));
    if (!source.per_address) {
      Event event = event_of(now, EventKind::PerAddressPriorityChanged, id, source.id);
      event.detail = EventCase::Started;
      emit(event);
    } else if (priorities != source.slot_priorities) {
      Event event = event_of(now, EventKind::PerAddressPriorityChanged, id, source.id);
      event.detail = EventCase::Changed;
      for (std::size_t c = 0; c < DMX_CHANNELS; ++c) {
        if (priorities[c] == source.slot_priorities[c]) continue;
        if (event.value++ == 0) {
          event.channel = static_cast<std::uint16_t>(c + 1);
          event.before = source.slot_priorities[c];
          event.after = priorities[c];
        }
      }
      emit(event);
    }
    source.slot_priorities = priorities;
    source.per_address = true;
    source.per_address_at = now;
    due_at(now + PER_ADDRESS_LOSS_SECONDS);
    return;
  }

  // The interval between frames of levels, judged against the source's usual one. A
  // source that holds its levels may send them less often, as E1.31 allows down to its
  // keep-alive: only a longer interval that ends in changed levels is a drop.
  if (was_live && source.has_levels) {
    const double interval = now - source.last_levels_at;
    if (interval > 0) {
      if (source.intervals >= USUAL_AFTER) {
        const bool below_keep_alive = decision.protocol == Protocol::sACN && interval > KEEP_ALIVE_SECONDS;
        const bool slower = interval > SLOWER_FACTOR * source.usual_interval &&
                            !(source.glitches && source.glitches->same_as_last(data.frame.values()));
        if ((below_keep_alive || slower) && !source.slow) {
          Event event = event_of(now, EventKind::RateDrop, id, source.id);
          event.detail = below_keep_alive ? EventCase::BelowKeepAlive : EventCase::Slower;
          event.value = static_cast<std::int32_t>(std::lround(interval * 1000));
          event.before = level(static_cast<int>(std::min(32767.0, std::round(source.usual_interval * 1000))));
          emit(event);
          source.slow = true;
        } else if (interval < 1.5 * source.usual_interval) {
          source.slow = false;
        }
      }
      // A long gap moves the usual interval no further than the bound it is judged by.
      const double counted =
          source.intervals == 0 ? interval : std::min(interval, SLOWER_FACTOR * source.usual_interval);
      source.usual_interval =
          source.intervals == 0 ? counted : source.usual_interval + (counted - source.usual_interval) / 16;
      ++source.intervals;
    }
  }
  source.last_levels_at = now;
  source.has_levels = true;
  levels(watch, source, decision, now);
}

void EventDetector::levels(UniverseWatch& watch, SourceWatch& source, const DmxDecision& decision, double now) {
  const UniverseId id = decision.packet.universe;
  found_.clear();
  if (source.glitches) source.glitches->observe(decision.data.frame.values(), now, found_);
  source_glitched_.clear();
  for (const auto& glitch : found_) {
    source_glitched_.push_back(glitch.channel);
    if (mutes_ && mutes_->muted(id, glitch.channel)) continue;
    Event event = event_of(glitch.jumped_at, EventKind::Glitch, id, source.id);
    event.channel = glitch.channel;
    event.before = glitch.level;
    event.after = glitch.peak;
    event.value = glitch.returned;
    emit(event);
  }

  if (decision.result.outcome != UniverseSources::Outcome::Shown || !decision.sources.showing()) return;
  const auto shown = decision.sources.shown().values();
  const bool dark = all_zero(shown);
  using Lit = UniverseWatch::Lit;
  if (dark && watch.lit == Lit::Lit) emit(event_of(now, EventKind::UniverseDark, id, NO_SOURCE));
  if (!dark && watch.lit == Lit::Dark) emit(event_of(now, EventKind::UniverseBack, id, NO_SOURCE));
  watch.lit = dark ? Lit::Dark : Lit::Lit;

  std::size_t contending = 0;
  for (const auto& other : watch.sources) {
    if (!other->lost && !other->terminated && other->has_levels && other->protocol == decision.protocol) ++contending;
  }
  if (contending < 2) {
    if (watch.merge_glitches) --glitch_watches_;
    watch.merge_glitches.reset();
    return;
  }
  if (!watch.merge_glitches && glitch_watches_ < MAX_GLITCH_WATCHES) {
    watch.merge_glitches = std::make_unique<GlitchWatch>();
    ++glitch_watches_;
  }
  found_.clear();
  if (watch.merge_glitches) watch.merge_glitches->observe(shown, now, found_);
  for (const auto& glitch : found_) {
    if (std::ranges::find(source_glitched_, glitch.channel) != source_glitched_.end() ||
        (mutes_ && mutes_->muted(id, glitch.channel)))
      continue;
    Event event = event_of(glitch.jumped_at, EventKind::Glitch, id, NO_SOURCE);
    event.channel = glitch.channel;
    event.before = glitch.level;
    event.after = glitch.peak;
    event.value = glitch.returned;
    emit(event);
  }
  fights(watch, decision, now);
}

void EventDetector::fights(UniverseWatch& watch, const DmxDecision& decision, double now) {
  // A slot changes hands only between sources that can win it: at the same universe
  // priority, or by per-address priority. A backup console below the main one never does.
  int top = -1;
  int at_top = 0;
  bool per_address = false;
  for (const auto& source : watch.sources) {
    if (source->lost || source->terminated || !source->has_levels) continue;
    per_address = per_address || source->per_address;
    const int priority = std::min(std::max(source->priority, 0), int{SACN_PRIORITY_MAX});
    if (priority > top) {
      top = priority;
      at_top = 1;
    } else if (priority == top) {
      ++at_top;
    }
  }
  if (at_top < 2 && !per_address) return;
  if (now - watch.fight_window >= 1.0) {
    watch.fight_window = now;
    watch.fight_said = false;
    watch.owner_changes.fill(0);
  }
  owners_.assign(DMX_CHANNELS, SlotOwner{});
  decision.sources.owners(now, owners_);
  for (std::size_t slot = 0; slot < DMX_CHANNELS; ++slot) {
    const std::int16_t was = watch.owner[slot];
    const std::int16_t is = owners_[slot].source;
    watch.owner[slot] = is;
    if (was < 0 || is < 0 || was == is) continue;
    if (++watch.owner_changes[slot] <= FIGHT_CHANGES_PER_SECOND || watch.fight_said) continue;
    watch.fight_said = true;
    const auto views = decision.sources.views(now);
    const auto id_of = [&](std::int16_t index) -> std::uint32_t {
      if (index < 0 || static_cast<std::size_t>(index) >= views.size()) return NO_SOURCE;
      const SourceView& view = views[static_cast<std::size_t>(index)];
      for (const auto& source : watch.sources) {
        if (source->protocol == view.protocol && source->ip == view.ip &&
            (view.protocol == Protocol::ArtNet || source->cid == view.cid))
          return source->id;
      }
      return NO_SOURCE;
    };
    Event event = event_of(now, EventKind::SlotFight, decision.packet.universe, id_of(is));
    event.other = id_of(was);
    event.channel = static_cast<std::uint16_t>(slot + 1);
    event.value = watch.owner_changes[slot];
    emit(event);
  }
}

void EventDetector::advance(double now) {
  now_ = std::max(now_, now);
  if (now < next_due_) return;
  double next = NOT_DUE;
  for (const UniverseId id : watched_) {
    for (auto& source : universes_[id]->sources) {
      if (source->lost || source->terminated) continue;
      const double lost_at = source->last_seen + UniverseSources::loss_seconds(source->protocol);
      if (lost_at <= now) {
        emit(event_of(lost_at, EventKind::SourceLost, id, source->id));
        source->lost = true;
        source->per_address = false;
        continue;
      }
      next = std::min(next, lost_at);
      if (source->per_address) {
        const double stopped_at = source->per_address_at + PER_ADDRESS_LOSS_SECONDS;
        if (stopped_at <= now) {
          Event event = event_of(stopped_at, EventKind::PerAddressPriorityChanged, id, source->id);
          event.detail = EventCase::Stopped;
          emit(event);
          source->per_address = false;
        } else {
          next = std::min(next, stopped_at);
        }
      }
    }
  }
  for (auto& [address, sync] : syncs_) {
    if (sync.silent) continue;
    const double silent_at = sync.last_seen + SYNC_SILENT_SECONDS;
    if (silent_at <= now) {
      Event event = event_of(silent_at, EventKind::SyncChanged, address, NO_SOURCE);
      event.detail = EventCase::SyncSilent;
      emit(event);
      sync.silent = true;
    } else {
      next = std::min(next, silent_at);
    }
  }
  for (auto& [ip, node] : nodes_) {
    if (node.gone || node.missed < MISSED_POLLS_GONE) continue;
    if (node.due <= now) {
      Event event = event_of(node.due, EventKind::NodeGone, 0, node.id);
      event.has_universe = false;
      emit(event);
      node.gone = true;
    } else {
      next = std::min(next, node.due);
    }
  }
  next_due_ = next;
}

void EventDetector::on_refused(const ReceivedPacket& packet, DropReason reason) {
  advance(packet.received_at);
  EventCase rule = EventCase::None;
  switch (reason) {
    case DropReason::UniverseOutOfRange:
      rule = EventCase::UniverseOutOfRange;
      break;
    case DropReason::TooShort:
    case DropReason::BadLength:
    case DropReason::WrongVector:
      rule = EventCase::Malformed;
      break;
    default:
      return;  // another program's datagram on the port, or a START code read elsewhere
  }
  if (!packet.read_as) return;  // not on a port of either protocol: not a sender of ours
  Event event =
      event_of(packet.received_at, EventKind::RuleViolation, 0, address_source(*packet.read_as, packet.source_ip));
  event.has_universe = false;
  event.detail = rule;
  emit(event);
}

void EventDetector::on_sync(UniverseId sync_address, double at) {
  advance(at);
  auto found = syncs_.find(sync_address);
  if (found == syncs_.end()) {
    if (syncs_.size() >= MAX_SYNC_ADDRESSES) return;
    found = syncs_.emplace(sync_address, SyncWatch{}).first;
  } else if (found->second.silent) {
    Event event = event_of(at, EventKind::SyncChanged, sync_address, NO_SOURCE);
    event.detail = EventCase::SyncBack;
    emit(event);
  }
  found->second.last_seen = at;
  found->second.silent = false;
  due_at(at + SYNC_SILENT_SECONDS);
}

void EventDetector::on_poll(double at) {
  advance(at);
  for (auto& [ip, node] : nodes_) {
    if (node.gone) continue;
    if (++node.missed == MISSED_POLLS_GONE) {
      node.due = at + REPLY_WINDOW_SECONDS;
      due_at(node.due);
    }
  }
}

void EventDetector::on_poll_reply(std::uint32_t source_ip, const PollReplyInfo& reply, double at) {
  advance(at);
  auto found = nodes_.find(source_ip);
  if (found == nodes_.end()) {
    if (nodes_.size() >= MAX_NODES) return;
    EventSource identity;
    identity.protocol = Protocol::ArtNet;
    identity.ip = source_ip;
    identity.name = reply.short_name;
    NodeWatch node;
    node.id = store_->intern(identity);
    found = nodes_.emplace(source_ip, node).first;
  }
  NodeWatch& node = found->second;
  if (node.gone) {
    Event event = event_of(at, EventKind::NodeBack, 0, node.id);
    event.has_universe = false;
    emit(event);
  }
  node.gone = false;
  node.missed = 0;
}

void EventDetector::on_system_drops(std::uint64_t total, double at) {
  advance(at);
  if (total <= system_drops_) {
    system_drops_ = total;  // a new run counts from 0 again
    return;
  }
  Event event = event_of(at, EventKind::DatagramsLost, 0, NO_SOURCE);
  event.has_universe = false;
  event.value = static_cast<std::int32_t>(std::min<std::uint64_t>(total - system_drops_, INT32_MAX));
  system_drops_ = total;
  emit(event);
}

}  // namespace lumivane
