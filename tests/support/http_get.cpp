// SPDX-License-Identifier: Apache-2.0
#include "support/http_get.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

namespace lumivane::testing {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> http_get(const std::string& address, std::uint16_t port, const std::string& path,
                                    std::chrono::milliseconds timeout) {
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &server.sin_addr) != 1) return std::nullopt;
  const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return std::nullopt;
  // On Linux the send timeout also bounds connect().
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) return std::nullopt;

  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + address + "\r\n\r\n";
  std::string_view unsent = request;
  while (!unsent.empty()) {
    const auto sent = ::send(socket.get(), unsent.data(), unsent.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return std::nullopt;
    unsent.remove_prefix(static_cast<std::size_t>(sent));
  }
  // HTTP/1.0: the server closes the connection after its answer.
  std::string answer;
  std::array<char, 4096> chunk;
  while (true) {
    const auto got = ::recv(socket.get(), chunk.data(), chunk.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    answer.append(chunk.data(), static_cast<std::size_t>(got));
  }
  const auto status_end = answer.find("\r\n");
  const auto head_end = answer.find("\r\n\r\n");
  if (status_end == std::string::npos || head_end == std::string::npos) return std::nullopt;
  if (answer.substr(0, status_end).find(" 200 ") == std::string::npos) return std::nullopt;
  return answer.substr(head_end + 4);
}

}  // namespace lumivane::testing
