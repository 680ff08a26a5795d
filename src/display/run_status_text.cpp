// SPDX-License-Identifier: Apache-2.0
#include "display/run_status_text.h"

namespace lumivane {
namespace {

std::string counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string run_status_text(const RunStatusFacts& facts) {
  using Mode = RunStatusFacts::Mode;
  const std::string where = facts.address + ":" + std::to_string(facts.port) + " (" + facts.protocol + ")";
  std::string text;
  switch (facts.mode) {
    case Mode::Stopped:
      return "Stopped: press START to listen";
    case Mode::Starting:
      return "Starting " + facts.protocol + " on " + facts.address + "…";
    case Mode::NotListening:
      return "Not listening on " + where + ": see the System Log";
    case Mode::Replaying:
      text = "Replaying a capture, no socket listens";
      break;
    case Mode::Listening:
      text = "Listening on " + where;
      break;
  }
  const std::string seconds = std::to_string(facts.recent_seconds) + " s";
  if (facts.datagrams == 0) {
    text += " \u2014 nothing received yet";
  } else if (facts.recent == 0) {
    text += " \u2014 nothing in the last " + seconds + " (" + counted(facts.datagrams, "datagram", "datagrams") +
            " since START)";
  } else {
    text += " \u2014 " + counted(facts.recent, "datagram", "datagrams") + " in the last " + seconds;
  }
  if (facts.mode == Mode::Listening && facts.protocol == "Art-Net" && facts.poll_answered_due) {
    text += facts.nodes == 0 ? " \u00B7 no node answered the poll"
                             : " \u00B7 " + counted(facts.nodes, "node answers", "nodes answer") + " the poll";
  }
  if (facts.system_drops && *facts.system_drops > 0 && !facts.system_drops_rising) {
    text += " \u00B7 " + std::to_string(*facts.system_drops) + " dropped by the system";
  }
  return text;
}

std::string system_drops_text(std::uint64_t dropped) {
  return "the system dropped " + counted(dropped, "datagram", "datagrams") + ": receive buffer full";
}

void RecentCount::add(double now, std::uint64_t total) {
  samples_.push_back({now, total});
  // Keep the newest sample at least `seconds_` old as the base, and nothing older.
  while (samples_.size() > 2 && now - samples_[1].at >= seconds_) samples_.pop_front();
}

std::uint64_t RecentCount::recent() const {
  if (samples_.empty()) return 0;
  const std::uint64_t base = samples_.size() == 1 ? 0 : samples_.front().total;
  return samples_.back().total - base;
}

}  // namespace lumivane
