// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lumivane::testing {

// The body of an HTTP/1.0 GET of `path` from address:port, when the server answered 200
// within `timeout`; nothing when it could not be reached, answered otherwise or was slow.
// For the tests that read a peer daemon's web interface.
std::optional<std::string> http_get(const std::string& address, std::uint16_t port, const std::string& path,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(2));

}  // namespace lumivane::testing
