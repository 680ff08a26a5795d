// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace lumivane {

// A UUID in network byte order, as it travels (RFC 9562 §4).
using Uuid = std::array<std::uint8_t, 16>;

// The namespace for fully qualified domain names (RFC 9562 §6.6).
inline constexpr Uuid UUID_NAMESPACE_DNS = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                            0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// The name-based UUID of `name` in `name_space`, version 5 (SHA-1, RFC 9562 §5.5): the same
// name always gives the same UUID, and nothing needs to be stored to keep it.
Uuid uuid_v5(const Uuid& name_space, std::span<const std::uint8_t> name);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex.
std::string format_uuid(const Uuid& uuid);

}  // namespace lumivane
