// SPDX-License-Identifier: Apache-2.0
#include "events/event_filter.h"

#include <algorithm>
#include <cctype>

namespace lumivane {

namespace {

// Folds one byte at a time. The lambda takes unsigned char because std::tolower is undefined for
// the negative values a plain char can hold.
std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// `wanted` must already be in lower case, as only the source's text is folded here. An absent
// source never matches.
bool source_contains(const std::optional<EventSource>& source, const std::string& wanted) {
  return source && lower(event_source_text(*source)).find(wanted) != std::string::npos;
}

}  // namespace

bool EventFilter::matches(const ShownEvent& shown) const {
  const Event& event = shown.event;
  if (kind && event.kind != *kind) return false;
  // With a universe set, an event without one is dropped. The test is on the event's range: one
  // spanning 3 to 9 passes for 5.
  if (universe && (!event.has_universe || *universe < event.universe || *universe > event.last_universe)) return false;
  if (!source.empty()) {
    const std::string wanted = lower(source);
    if (!source_contains(shown.source, wanted) && !source_contains(shown.other, wanted)) return false;
  }
  return true;
}

}  // namespace lumivane
