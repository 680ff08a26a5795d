// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the Windows socket files share: Winsock started once, its errors as error codes
// that compare equal to the std::errc the rest of the program tests for, and the program's
// int handles turned back into Winsock's SOCKET. Internal to the network library.

#include <winsock2.h>
#include <ws2tcpip.h>
#undef interface  // Windows' COM headers define it, and the program names things so

#include <cstdint>
#include <system_error>

namespace lumivane::winsock {

// Starts Winsock 2.2 for the life of the program, once, whoever asks first; false when
// Windows refused.
bool ready();
// Throws std::system_error when Winsock cannot start.
void require();

// Winsock's error numbers (WSAEWOULDBLOCK, WSAEADDRINUSE, ...): the system's own text for
// each, and the std::errc each stands for, so that `error == std::errc::...` means on
// Windows what it means on POSIX systems.
const std::error_category& category();
inline std::error_code error(int code) { return {code, category()}; }
inline std::error_code last_error() { return error(::WSAGetLastError()); }
[[noreturn]] inline void throw_last_error() { throw std::system_error(last_error()); }

// A UDP socket as the program uses every one: IPv4, non-blocking (Winsock has no
// per-call MSG_DONTWAIT), not inherited by programs this one starts, and with no failed
// receive for a port unreachable answer to an earlier send (WSAECONNRESET, which would end
// a receive thread). With `shared`, another handle of that socket (WSADuplicateSocketW).
// Throws std::system_error.
SOCKET new_udp_socket(WSAPROTOCOL_INFOW* shared = nullptr);

// The program keeps socket handles in an int, as descriptors are on POSIX systems: Windows
// hands out handle values that fit in 32 bits, and -1 stays INVALID_SOCKET.
inline SOCKET socket_of(int handle) { return static_cast<SOCKET>(static_cast<std::intptr_t>(handle)); }
inline int handle_of(SOCKET socket) {
  return socket == INVALID_SOCKET ? -1 : static_cast<int>(static_cast<std::intptr_t>(socket));
}

}  // namespace lumivane::winsock
