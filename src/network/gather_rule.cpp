// SPDX-License-Identifier: Apache-2.0
#include "network/gather_rule.h"

namespace lumivane {

bool GatherRule::gather_after(const ReceiveWake& wake) {
  if (wake.read == 0) return false;
  const bool long_wait = wake.waited >= GATHER;
  if (last_after_long_wait_) bursts_ = !long_wait;
  last_after_long_wait_ = long_wait;
  if (wake.left_some) return false;
  return !long_wait || bursts_;
}

}  // namespace lumivane
