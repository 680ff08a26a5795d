// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/output_settings.h"
#include "engine/sacn_output_choice.h"
#include "network/sacn_sender.h"

namespace lumivane {

// The choice, or the message that says what in it is wrong; nothing is sent with a wrong one.
std::variant<SacnOutputChoice, std::string> read_sacn_output(const OutputSettings& settings);
// Only where packets go (TTL and destination), which a run's source keeps from START to
// STOP; the priority and sync address are read again for each pass.
std::variant<SacnOutputChoice, std::string> read_sacn_route(const OutputSettings& settings);

// What may change from pass to pass, priority and sync address, or the message.
std::variant<SacnPassChoice, std::string> read_sacn_pass(const OutputSettings& settings);

// An sACN source for the tools on interface `ip`: the destination is looked up here (once;
// call it off the window's thread). Nothing, with the message, when the destination does
// not resolve or no socket can be made; a source address the machine lacks is said on
// `system_log` and the source still sends.
struct OpenedSacnOutput {
  std::shared_ptr<SacnSender> sender;
  std::string error;  // set when `sender` is empty
};
OpenedSacnOutput open_sacn_output(const std::string& ip, const SacnOutputChoice& choice, std::uint16_t port,
                                  const SacnDestinationLookup& lookup,
                                  const std::function<void(const std::string&)>& system_log);

// How many of `amount` consecutive universes from `first` are sACN universes (1-63999).
constexpr std::int64_t sacn_universes_from(std::int64_t first, std::int64_t amount) {
  if (first < SACN_UNIVERSE_FIRST || first > SACN_UNIVERSE_LAST || amount <= 0) return 0;
  return std::min<std::int64_t>(amount, SACN_UNIVERSE_LAST - first + 1);
}

}  // namespace lumivane
