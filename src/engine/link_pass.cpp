// SPDX-License-Identifier: Apache-2.0
#include "engine/link_pass.h"

#include <algorithm>

namespace lumivane {

LinkPass::LinkPass(std::size_t refresh_per_pass) : refresh_per_pass_(refresh_per_pass), frames_(BATCH_SIZE) {}

LinkPassReport LinkPass::run(const MonitorState& state, UdpSocket& socket, Ipv4Endpoint target, bool refresh) {
  using Clock = std::chrono::steady_clock;
  ++pass_number_;
  longest_lock_ = {};
  state.read_cache([&](std::span<const CachedUniverse> cache) {
    const auto taken = Clock::now();
    choose(cache, refresh);
    note_lock(taken);
  });
  std::ranges::sort(to_send_);  // first-stored order; the positions need no lock
  std::size_t sent = 0;
  for (std::size_t first = 0; first < to_send_.size(); first += BATCH_SIZE) {
    const std::size_t count = std::min(BATCH_SIZE, to_send_.size() - first);
    state.read_cache([&](std::span<const CachedUniverse> cache) {
      const auto taken = Clock::now();
      copy(cache, first, count);
      note_lock(taken);
    });
    batch_.clear();
    for (std::size_t i = 0; i < count; ++i) batch_.add({std::span<const std::uint8_t>(frames_[i])});
    sent += socket.send_batch(batch_, target);  // failures skipped
  }
  return {cached_, sent, changed_, longest_lock_};
}

void LinkPass::note_lock(std::chrono::steady_clock::time_point taken) {
  longest_lock_ = std::max<std::chrono::nanoseconds>(longest_lock_, std::chrono::steady_clock::now() - taken);
}

void LinkPass::choose(std::span<const CachedUniverse> cache, bool refresh) {
  cached_ = cache.size();
  versions_.resize(cached_, 0);
  chosen_in_.resize(cached_, 0);
  to_send_.clear();
  const auto pick = [&](std::size_t position) {
    if (chosen_in_[position] == pass_number_) return;
    chosen_in_[position] = pass_number_;
    to_send_.push_back(position);
  };
  changed_ = 0;
  for (std::size_t position = 0; position < cached_; ++position) {
    if (versions_[position] == cache[position].version) continue;
    pick(position);
    ++changed_;
  }
  // The round goes on until it has re-sent refresh_per_pass_ universes or looked at every
  // one; it passes over those sent less than a round's length ago.
  const std::uint64_t round_passes = (cached_ + refresh_per_pass_ - 1) / refresh_per_pass_;
  std::size_t refreshed = 0;
  for (std::size_t looked = 0; refresh && looked < cached_ && refreshed < refresh_per_pass_; ++looked) {
    if (refresh_next_ >= cached_) refresh_next_ = 0;
    const std::size_t position = refresh_next_++;
    if (pass_number_ - chosen_in_[position] < round_passes) continue;
    pick(position);
    ++refreshed;
  }
}

void LinkPass::copy(std::span<const CachedUniverse> cache, std::size_t first, std::size_t count) {
  // The cache only grows, so a position chosen earlier in the pass still names its universe.
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t position = to_send_[first + i];
    const CachedUniverse& entry = cache[position];
    versions_[position] = entry.version;  // the version sent, which may be newer than the one chosen
    encode_link_frame_into(frames_[i], entry.universe, entry.frame.values());
  }
}

}  // namespace lumivane
