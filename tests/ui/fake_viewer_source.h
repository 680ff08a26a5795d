// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/viewer/viewer_source.h"

namespace lumivane::testing {

// Known values for the viewer: what a test puts here is what the monitor reports.
class FakeViewerSource : public ViewerSource {
 public:
  std::vector<UniverseSummary> summaries;
  std::map<UniverseId, UniverseDetail> details;
  DropCounts drops{};
  std::uint64_t polls = 0;
  std::map<UniverseId, std::vector<PatchedPort>> patched;  // nodes' output ports by universe
  std::map<UniverseId, GroupMembership> memberships;  // the run's multicast groups
  double clock = 100.0;
  std::optional<std::int64_t> replay_time;  // set: a capture replays, this far into its time
  std::string failure;  // when set, every call throws it
  mutable int detail_calls = 0;

  std::vector<UniverseSummary> universe_summaries() const override {
    fail_if_asked();
    return summaries;
  }
  std::optional<UniverseDetail> universe_detail(UniverseId universe) const override {
    fail_if_asked();
    ++detail_calls;
    const auto found = details.find(universe);
    if (found == details.end()) return std::nullopt;
    return found->second;
  }
  DropCounts drop_counts() const override {
    fail_if_asked();
    return drops;
  }
  std::uint64_t polls_heard() const override {
    fail_if_asked();
    return polls;
  }
  std::vector<PatchedPort> patched_ports(UniverseId universe) const override {
    fail_if_asked();
    const auto found = patched.find(universe);
    return found == patched.end() ? std::vector<PatchedPort>{} : found->second;
  }
  GroupMembership group_membership(UniverseId universe) const override {
    const auto found = memberships.find(universe);
    return found == memberships.end() ? GroupMembership{} : found->second;
  }
  double now() const override { return clock; }
  std::optional<std::int64_t> replay_time_ns() const override { return replay_time; }

 private:
  void fail_if_asked() const {
    if (!failure.empty()) throw std::runtime_error(failure);
  }
};

}  // namespace lumivane::testing
