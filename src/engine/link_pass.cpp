// SPDX-License-Identifier: Apache-2.0
#include "engine/link_pass.h"

#include <algorithm>

namespace lumivane {

namespace {

constexpr std::array<std::uint8_t, DMX_CHANNELS> ZERO_FILL{};

}  // namespace

LinkPass::LinkPass(std::size_t refresh_per_pass) : refresh_per_pass_(refresh_per_pass) {}

LinkPassReport LinkPass::run(const MonitorState& state, UdpSocket& socket, Ipv4Endpoint target) {
  ++pass_number_;
  changed_.clear();
  state.update_cache_copy(copy_, changed_);
  const std::size_t cached = copy_.size();
  chosen_in_.resize(cached, 0);

  to_send_.clear();
  const auto choose = [&](std::size_t position) {
    if (chosen_in_[position] == pass_number_) return;
    chosen_in_[position] = pass_number_;
    to_send_.push_back(position);
  };
  for (const std::size_t position : changed_) choose(position);
  // The round goes on until it has re-sent refresh_per_pass_ universes or looked at every
  // one; it passes over those sent less than a round's length ago.
  const std::uint64_t round_passes = (cached + refresh_per_pass_ - 1) / refresh_per_pass_;
  std::size_t refreshed = 0;
  for (std::size_t looked = 0; looked < cached && refreshed < refresh_per_pass_; ++looked) {
    if (refresh_next_ >= cached) refresh_next_ = 0;
    const std::size_t position = refresh_next_++;
    if (pass_number_ - chosen_in_[position] < round_passes) continue;
    choose(position);
    ++refreshed;
  }
  std::ranges::sort(to_send_);

  sent_ = 0;
  for (const std::size_t position : to_send_) queue(position, socket, target);
  flush(socket, target);
  return {cached, sent_, changed_.size()};
}

void LinkPass::queue(std::size_t position, UdpSocket& socket, Ipv4Endpoint target) {
  if (batch_.full()) flush(socket, target);
  const CachedUniverse& entry = copy_[position];
  LinkFrameParts& parts = parts_[batch_.size()];
  parts = link_frame_parts(entry.universe, entry.frame.values());
  batch_.add({parts.universe_field, parts.channels, std::span(ZERO_FILL).first(parts.zero_fill)});
}

void LinkPass::flush(UdpSocket& socket, Ipv4Endpoint target) {
  if (batch_.size() > 0) sent_ += socket.send_batch(batch_, target);  // failures skipped
}

}  // namespace lumivane
