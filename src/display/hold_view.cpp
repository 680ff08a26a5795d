// SPDX-License-Identifier: Apache-2.0
#include "display/hold_view.h"


namespace lumivane {

std::string_view hold_comparison_word(HoldComparison comparison) {
  switch (comparison) {
    case HoldComparison::Same:
      return "same";
    case HoldComparison::Differs:
      return "differs";
    case HoldComparison::NoOtherSource:
      return "no other source";
  }
  return "";
}

std::string hold_line_text(const HoldMark& mark, int priority) {
  std::string text = "Held at priority " + std::to_string(priority) + ": ";
  switch (mark.comparison) {
    case HoldComparison::Same:
      return text + "the other sources match the snapshot";
    case HoldComparison::Differs:
      return text + "the other sources differ from the snapshot";
    case HoldComparison::NoOtherSource:
      return text + "no other source sends this universe";
  }
  return text;
}

std::string hold_status_text(const HoldMarks& marks) {
  const std::size_t held = marks.universes.size();
  std::size_t differ = 0;
  std::size_t alone = 0;
  for (const HoldMark& mark : marks.universes) {
    differ += mark.comparison == HoldComparison::Differs ? 1 : 0;
    alone += mark.comparison == HoldComparison::NoOtherSource ? 1 : 0;
  }
  std::string text = "Holding " + std::to_string(held) + (held == 1 ? " universe" : " universes") +
                     " at priority " + std::to_string(marks.priority) + ": ";
  if (differ == 0 && alone == 0) return text + "the other sources match the snapshot";
  std::string parts;
  if (differ > 0) parts = std::to_string(differ) + (differ == 1 ? " differs" : " differ");
  if (alone > 0) {
    if (!parts.empty()) parts += ", ";
    parts += std::to_string(alone) + (alone == 1 ? " has" : " have") + " no other source";
  }
  return text + parts;
}

std::string snapshot_report_text(const LevelSnapshot& snapshot) {
  const std::vector<UniverseId> taken = snapshot.universe_ids();
  std::string text;
  if (taken.empty()) {
    text = "Nothing to hold: no levels received";
  } else {
    text = "Snapshot of " + std::to_string(taken.size()) + (taken.size() == 1 ? " universe: " : " universes: ") +
           universe_ranges_text(taken);
  }
  if (!snapshot.without_levels.empty()) {
    text += (taken.empty() ? " on " : "; no levels on ") + universe_ranges_text(snapshot.without_levels);
  }
  return text;
}

std::string universe_ranges_text(std::span<const UniverseId> universes) {
  std::string text;
  for (std::size_t first = 0; first < universes.size();) {
    std::size_t last = first;
    while (last + 1 < universes.size() && universes[last + 1] == universes[last] + 1) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(universes[first]);
    if (last > first) text += "-" + std::to_string(universes[last]);
    first = last + 1;
  }
  return text;
}

}  // namespace lumivane
