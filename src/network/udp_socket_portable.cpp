// SPDX-License-Identifier: Apache-2.0
// The socket layer's portable path: one plain POSIX call per datagram, no option only
// Linux has. Batches keep their meaning (fill from the queue, send whole), one call at a
// time. See udp_socket.h.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <vector>

#include "network/socket_calls.h"
#include "network/udp_socket.h"

namespace lumivane {

using namespace socket_calls;

bool socket_fast_path() { return false; }

void socket_calls::read_path_control(const cmsghdr&, ReceivedDatagram&) {}

bool UdpSocket::enable_segmentation(std::size_t) { return false; }

void UdpSocket::request_receive_buffer(int bytes) {
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);  // the system may grant less
}

bool UdpSocket::enable_drop_count() { return false; }

bool UdpSocket::set_multicast_all(bool) { return false; }

bool UdpSocket::keep_only(Keeps) { return false; }

struct SendBatch::Slots {
  explicit Slots(std::size_t capacity) : parts(capacity * MAX_PARTS), counts(capacity) {}
  std::vector<iovec> parts;          // MAX_PARTS for each datagram
  std::vector<std::size_t> counts;   // parts of each datagram
};

SendBatch::SendBatch(std::size_t capacity) : slots_(std::make_unique<Slots>(capacity)) {}
SendBatch::~SendBatch() = default;

std::size_t SendBatch::capacity() const { return slots_->counts.size(); }

void SendBatch::add(std::initializer_list<std::span<const std::uint8_t>> parts) {
  auto& slots = *slots_;
  iovec* first = &slots.parts[size_ * MAX_PARTS];
  std::size_t count = 0;
  for (const auto part : parts) {
    if (part.empty() || count == MAX_PARTS) continue;
    // The system only reads through these; iovec has no const member.
    first[count++] = {const_cast<std::uint8_t*>(part.data()), part.size()};
  }
  slots.counts[size_] = count;
  ++size_;
}

std::size_t UdpSocket::send_batch(SendBatch& batch, Ipv4Endpoint target) {
  auto& slots = *batch.slots_;
  const std::size_t count = batch.size_;
  batch.size_ = 0;
  if (fd_ < 0) return 0;
  sockaddr_in address = to_sockaddr(target);
  std::size_t sent = 0;
  for (std::size_t i = 0; i < count; ++i) {
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &slots.parts[i * SendBatch::MAX_PARTS];
    message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(slots.counts[i]);
    ssize_t result = 0;
    do {
      result = ::sendmsg(fd_, &message, SEND_FLAGS);
    } while (result < 0 && errno == EINTR);
    if (result >= 0) ++sent;  // a datagram the system refuses is skipped
  }
  return sent;
}

}  // namespace lumivane
