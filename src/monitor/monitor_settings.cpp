// SPDX-License-Identifier: Apache-2.0
#include "monitor/monitor_settings.h"

#include "core/universe_address.h"

namespace lumivane {

std::optional<std::int64_t> MonitorSettings::get_target_universe_id() const {
  const auto net = monitor_net.load();
  if (!net) return std::nullopt;
  return universe_number(*net, monitor_sub.load(), target_uni.load());
}

bool MonitorSettings::choose_protocol(Protocol protocol) {
  protocol_mode.store(protocol);
  if (protocol != Protocol::sACN || get_target_universe_id() != 0) return false;
  target_uni.store(1);
  return true;
}

}  // namespace lumivane
