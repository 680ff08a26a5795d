// SPDX-License-Identifier: Apache-2.0
#include "network/windows/winsock.h"

#include <mswsock.h>
#include <windows.h>

#include <string>

namespace lumivane::winsock {

namespace {

// The Winsock errors a UDP socket meets, with the std::errc each stands for and the words
// the POSIX systems say for it, so that a message reads the same on every system.
struct KnownError {
  int code;
  std::errc condition;
  const char* words;
};
constexpr KnownError KNOWN_ERRORS[] = {
    {WSAEWOULDBLOCK, std::errc::resource_unavailable_try_again, "Resource temporarily unavailable"},
    {WSAEINTR, std::errc::interrupted, "Interrupted system call"},
    {WSAEBADF, std::errc::bad_file_descriptor, "Bad file descriptor"},
    {WSAENOTSOCK, std::errc::bad_file_descriptor, "Bad file descriptor"},
    {WSAEACCES, std::errc::permission_denied, "Permission denied"},
    {WSAEINVAL, std::errc::invalid_argument, "Invalid argument"},
    {WSAEMFILE, std::errc::too_many_files_open, "Too many open files"},
    {WSAENOBUFS, std::errc::no_buffer_space, "No buffer space available"},
    {WSAEMSGSIZE, std::errc::message_size, "Message too long"},
    {WSAEADDRINUSE, std::errc::address_in_use, "Address already in use"},
    {WSAEADDRNOTAVAIL, std::errc::address_not_available, "Cannot assign requested address"},
    {WSAENETDOWN, std::errc::network_down, "Network is down"},
    {WSAENETUNREACH, std::errc::network_unreachable, "Network is unreachable"},
    {WSAEHOSTUNREACH, std::errc::host_unreachable, "No route to host"},
    {WSAECONNRESET, std::errc::connection_reset, "Connection reset by peer"},
    {WSAECONNREFUSED, std::errc::connection_refused, "Connection refused"},
    {WSAENOTCONN, std::errc::not_connected, "Transport endpoint is not connected"},
    {WSAESHUTDOWN, std::errc::broken_pipe, "Cannot send after transport endpoint shutdown"},
    {WSAENOPROTOOPT, std::errc::no_protocol_option, "Protocol not available"},
    {WSAEOPNOTSUPP, std::errc::operation_not_supported, "Operation not supported"},
    {WSAEAFNOSUPPORT, std::errc::address_family_not_supported, "Address family not supported by protocol"},
    {WSAETIMEDOUT, std::errc::timed_out, "Connection timed out"},
};

const KnownError* known(int code) {
  for (const KnownError& error : KNOWN_ERRORS) {
    if (error.code == code) return &error;
  }
  return nullptr;
}

// The system's own words for the rest (WSASYSNOTREADY and such).
std::string system_words(int code) {
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = length > 0 ? std::string(text, length) : "Winsock error " + std::to_string(code);
  ::LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  return words;
}

class WinsockCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "winsock"; }

  std::string message(int code) const override {
    if (const KnownError* error = known(code)) return error->words;
    return system_words(code);
  }

  std::error_condition default_error_condition(int code) const noexcept override {
    if (const KnownError* error = known(code)) return error->condition;
    return {code, *this};
  }
};

}  // namespace

const std::error_category& category() {
  static const WinsockCategory instance;
  return instance;
}

bool ready() {
  // Never WSACleanup: sockets live until the program ends, on threads of their own.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

void require() {
  if (!ready()) throw std::system_error(error(WSASYSNOTREADY));
}

SOCKET new_udp_socket(WSAPROTOCOL_INFOW* shared) {
  require();
  const int family = shared ? FROM_PROTOCOL_INFO : AF_INET;
  const int type = shared ? FROM_PROTOCOL_INFO : SOCK_DGRAM;
  const int protocol = shared ? FROM_PROTOCOL_INFO : IPPROTO_UDP;
  const SOCKET socket = ::WSASocketW(family, type, protocol, shared, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) throw_last_error();
  u_long non_blocking = 1;
  if (::ioctlsocket(socket, FIONBIO, &non_blocking) != 0) {
    const auto failure = last_error();
    ::closesocket(socket);
    throw std::system_error(failure);
  }
  BOOL report_resets = FALSE;
  DWORD returned = 0;
  // Best effort: a system without the switch has no such resets to report either.
  ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0, &returned, nullptr,
             nullptr);
  return socket;
}

}  // namespace lumivane::winsock
