// SPDX-License-Identifier: Apache-2.0
#include "engine/link_pass.h"

#include <algorithm>

namespace lumivane {

LinkPass::LinkPass(std::size_t refresh_per_pass) : refresh_per_pass_(refresh_per_pass) {}

LinkPassReport LinkPass::run(const MonitorState& state, UdpSocket& socket, Ipv4Endpoint target) {
  ++pass_number_;
  state.read_cache([this](std::span<const CachedUniverse> cache) { take_in(cache); });

  sent_ = 0;
  for (std::size_t i = 0; i < to_send_.size(); ++i) {
    if (batch_.full()) flush(socket, target);
    batch_.add({std::span<const std::uint8_t>(frames_[i])});
  }
  flush(socket, target);
  if (frames_.size() > KEEP_FRAMES) std::vector<LinkFrame>().swap(frames_);
  return {cached_, sent_, changed_};
}

void LinkPass::take_in(std::span<const CachedUniverse> cache) {
  cached_ = cache.size();
  versions_.resize(cached_, 0);
  chosen_in_.resize(cached_, 0);
  to_send_.clear();
  const auto choose = [&](std::size_t position) {
    if (chosen_in_[position] == pass_number_) return;
    chosen_in_[position] = pass_number_;
    to_send_.push_back(position);
  };
  changed_ = 0;
  for (std::size_t position = 0; position < cached_; ++position) {
    if (versions_[position] == cache[position].version) continue;
    versions_[position] = cache[position].version;
    choose(position);
    ++changed_;
  }
  // The round goes on until it has re-sent refresh_per_pass_ universes or looked at every
  // one; it passes over those sent less than a round's length ago.
  const std::uint64_t round_passes = (cached_ + refresh_per_pass_ - 1) / refresh_per_pass_;
  std::size_t refreshed = 0;
  for (std::size_t looked = 0; looked < cached_ && refreshed < refresh_per_pass_; ++looked) {
    if (refresh_next_ >= cached_) refresh_next_ = 0;
    const std::size_t position = refresh_next_++;
    if (pass_number_ - chosen_in_[position] < round_passes) continue;
    choose(position);
    ++refreshed;
  }
  std::ranges::sort(to_send_);

  // Grown, never shrunk here: the frames are written whole, so none needs clearing.
  if (frames_.size() < to_send_.size()) frames_.resize(to_send_.size());
  for (std::size_t i = 0; i < to_send_.size(); ++i) {
    const CachedUniverse& entry = cache[to_send_[i]];
    encode_link_frame_into(frames_[i], entry.universe, entry.frame.values());
  }
}

void LinkPass::flush(UdpSocket& socket, Ipv4Endpoint target) {
  if (batch_.size() > 0) sent_ += socket.send_batch(batch_, target);  // failures skipped
}

}  // namespace lumivane
