// SPDX-License-Identifier: Apache-2.0
// A batch filled one plain call per datagram, for the paths with no call that reads
// several (the portable path and Windows): the fast path's meaning, each datagram read by
// try_receive. See udp_socket.h.
#include "network/udp_socket.h"

namespace lumivane {

struct ReceiveBatch::PathRoom {};  // one plain call per datagram needs nothing beside the buffers

ReceiveBatch::ReceiveBatch(std::size_t capacity, std::size_t buffer_size)
    : buffer_size_(buffer_size), data_(capacity * buffer_size), datagrams_(capacity) {}
ReceiveBatch::~ReceiveBatch() = default;

std::error_code UdpSocket::try_receive_batch(ReceiveBatch& batch) {
  batch.size_ = 0;
  for (std::size_t i = 0; i < batch.capacity(); ++i) {
    const std::error_code error = try_receive(batch.buffer(i), batch.datagrams_[i]);
    // As the fast path: an error after the first datagram waits for the next call.
    if (error) return batch.size_ == 0 ? error : std::error_code{};
    ++batch.size_;
  }
  return {};
}

}  // namespace lumivane
