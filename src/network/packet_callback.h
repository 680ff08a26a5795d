// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

#include "wire/received_packet.h"

namespace lumivane {

// How every receiver hands decoded packets to the application, on the receiver's thread.
using PacketCallback = std::function<void(const ReceivedPacket& packet)>;

}  // namespace lumivane
