// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "events/event_store.h"
#include "events/glitch_watch.h"
#include "monitor/rule_observer.h"

namespace lumivane {

// Channels whose glitches are not reported: a deliberate strobe. Set from the window's
// thread, read by the detector only when it found one.
class GlitchMutes {
 public:
  void mute_universe(UniverseId universe, bool muted);
  void mute_channel(UniverseId universe, std::uint16_t channel, bool muted);
  bool muted(UniverseId universe, std::uint16_t channel) const;

 private:
  mutable std::mutex lock_;
  std::set<UniverseId> universes_;
  std::set<std::pair<UniverseId, std::uint16_t>> channels_;
};

// Finds the events of a run from what the monitor's rules decide for each datagram (see
// RuleObserver), into an EventStore. Plain logic on the datagrams' times: a capture's
// events come out the same as a live run's. Times that rules set (a source lost 2.5 s
// after its last packet) are the events' times, whenever the detector learns of them.
class EventDetector final : public RuleObserver {
 public:
  // A source's frame interval above this many times its usual one is a drop in its rate.
  static constexpr double SLOWER_FACTOR = 3.0;
  // The usual interval is known after this many intervals.
  static constexpr std::uint32_t USUAL_AFTER = 16;
  // E1.31 sources send at least once a second, changed levels or not.
  static constexpr double KEEP_ALIVE_SECONDS = 1.0;
  // A slot's winner changing more often than this in one second is a fight.
  static constexpr int FIGHT_CHANGES_PER_SECOND = 4;
  // Art-Net 4: a node that left three polls unanswered is gone (as the Device List says).
  static constexpr int MISSED_POLLS_GONE = 3;
  static constexpr double REPLY_WINDOW_SECONDS = 2.5;
  static constexpr double SYNC_SILENT_SECONDS = 2.5;
  static constexpr double PER_ADDRESS_LOSS_SECONDS = 2.5;
  // Kept per universe, as the monitor keeps them: beyond them the longest silent is forgotten.
  static constexpr std::size_t MAX_SOURCES_PER_UNIVERSE = UniverseSources::MAX_SOURCES;
  // Each source's glitch watch takes about 1 KiB: past this many (8 MiB), a further source
  // is watched for everything but glitches, so that a flood of sources cannot grow memory.
  static constexpr std::size_t MAX_GLITCH_WATCHES = 8192;
  static constexpr std::size_t MAX_NODES = 4096;
  static constexpr std::size_t MAX_SYNC_ADDRESSES = 4096;

  explicit EventDetector(std::shared_ptr<EventStore> store, std::shared_ptr<GlitchMutes> mutes = nullptr);
  ~EventDetector() override;

  void advance(double now) override;
  void on_dmx(const DmxDecision& decision) override;
  void on_refused(const ReceivedPacket& packet, DropReason reason) override;
  void on_sync(UniverseId sync_address, double at) override;
  void on_poll(double at) override;
  void on_poll_reply(std::uint32_t source_ip, const PollReplyInfo& reply, double at) override;
  void on_system_drops(std::uint64_t total, double at) override;

  const std::shared_ptr<EventStore>& store() const { return store_; }

 private:
  struct SourceWatch;
  struct UniverseWatch;
  struct NodeWatch {
    std::uint32_t id = NO_SOURCE;
    int missed = 0;
    double due = 0;  // when it is gone if it stays silent; valid once missed reaches the bound
    bool gone = false;
  };
  struct SyncWatch {
    double last_seen = 0;
    bool silent = false;
  };

  UniverseWatch& universe(UniverseId id);
  SourceWatch& find_or_add(UniverseWatch& watch, const DmxDecision& decision, bool& added);
  void levels(UniverseWatch& watch, SourceWatch& source, const DmxDecision& decision, double now);
  void fights(UniverseWatch& watch, const DmxDecision& decision, double now);
  void emit(Event event);
  std::uint32_t address_source(Protocol protocol, std::uint32_t ip);
  void due_at(double at);

  std::shared_ptr<EventStore> store_;
  std::shared_ptr<GlitchMutes> mutes_;
  std::vector<std::unique_ptr<UniverseWatch>> universes_;  // by universe number, made on first data
  std::vector<UniverseId> watched_;                        // the universes made, in order
  std::unordered_map<std::uint32_t, NodeWatch> nodes_;     // by address
  std::map<UniverseId, SyncWatch> syncs_;
  std::unordered_map<std::uint64_t, std::uint32_t> address_sources_;  // protocol and address → source
  std::vector<GlitchWatch::Glitch> found_;  // reused per frame
  std::vector<std::uint16_t> source_glitched_;  // the channels of found_ for the source
  std::vector<SlotOwner> owners_;
  std::size_t glitch_watches_ = 0;
  double next_due_;
  double now_ = 0;
  std::uint64_t system_drops_ = 0;
};

}  // namespace lumivane
