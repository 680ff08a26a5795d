// SPDX-License-Identifier: Apache-2.0
#include "display/control_text.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "display/viewer_text.h"
#include "display/visible_text.h"

namespace lumivane {

namespace {

std::string source_label(const SourceView& source) {
  return source.name.empty() ? ipv4_text(source.ip) : visible_text(source.name);
}

// The source silent for the shortest time, and how it ended.
std::string last_source_text(const std::vector<SourceView>& sources, double now) {
  const auto last = std::ranges::max_element(sources, {}, &SourceView::last_seen);
  const bool terminated = last->status == SourceStatus::Terminated;
  return "last: " + source_label(*last) + (terminated ? ", terminated " : ", lost ") +
         age_text(now - last->last_seen) + " ago";
}

// What decided the channels of several sources, in the order a receiver applies it.
std::string decided_by(const UniverseDetail& detail, std::size_t carried) {
  bool per_address = false;
  bool priority = false;
  bool htp = false;
  for (std::size_t slot = 0; slot < carried; ++slot) {
    const SlotOwner& owner = detail.owners[slot];
    if (owner.reason == SlotReason::None) continue;
    if (owner.per_address) {
      per_address = true;
    } else if (owner.reason == SlotReason::Priority) {
      priority = true;
    }
    if (owner.reason == SlotReason::Htp) htp = true;
  }
  std::vector<std::string> rules;
  if (priority) rules.emplace_back("priority");
  if (per_address) rules.emplace_back("per-address priority");
  if (htp) rules.emplace_back("HTP");
  if (rules.empty()) return "";
  std::string text = " (";
  for (std::size_t i = 0; i < rules.size(); ++i) text += (i == 0 ? "" : ", ") + rules[i];
  return text + ")";
}

}  // namespace

std::string control_text(const std::optional<UniverseDetail>& detail, double now) {
  if (!detail || detail->sources.empty()) return "no live source";
  const std::vector<SourceView>& sources = detail->sources;
  std::vector<std::size_t> live;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (is_live(sources[i])) live.push_back(i);
  }
  if (live.empty()) return "no live source (" + last_source_text(sources, now) + ")";

  const std::size_t carried = std::min(detail->frame.size(), DMX_CHANNELS);
  std::vector<std::size_t> won(sources.size(), 0);
  std::size_t driven = 0;
  for (std::size_t slot = 0; slot < carried; ++slot) {
    const SlotOwner& owner = detail->owners[slot];
    if (owner.reason == SlotReason::None || owner.source < 0) continue;
    const auto index = static_cast<std::size_t>(owner.source);
    if (index >= won.size()) continue;
    ++won[index];
    ++driven;
  }
  if (live.size() == 1) {
    const std::string name = source_label(sources[live.front()]);
    if (driven == carried) return name + " drives the universe";
    return name + " drives " + std::to_string(won[live.front()]) + " of " + std::to_string(carried) + " channels";
  }
  // Most channels first; equal counts keep the sources' own order.
  std::ranges::stable_sort(live, [&](std::size_t a, std::size_t b) { return won[a] > won[b]; });
  std::string text = std::to_string(live.size()) + " sources: ";
  for (std::size_t i = 0; i < live.size(); ++i) {
    text += (i == 0 ? "" : ", ") + source_label(sources[live[i]]) + " " + std::to_string(won[live[i]]);
    if (i == 0) text += won[live[i]] == 1 ? " channel" : " channels";
  }
  text += decided_by(*detail, carried);
  if (driven < carried) text += ", " + std::to_string(carried - driven) + " not driven";
  return text;
}

}  // namespace lumivane
