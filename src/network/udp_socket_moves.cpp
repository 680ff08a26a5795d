// SPDX-License-Identifier: Apache-2.0
// What a UdpSocket is without a system call of its own, the same on every path: moving the
// descriptor and what is known of it from one owner to the next. See udp_socket.h.
#include <utility>

#include "network/udp_socket.h"

namespace lumivane {

UdpSocket::~UdpSocket() { close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      packet_info_(other.packet_info_),
      drop_count_(other.drop_count_),
      segment_size_(std::exchange(other.segment_size_, 0)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    packet_info_ = other.packet_info_;
    drop_count_ = other.drop_count_;
    segment_size_ = std::exchange(other.segment_size_, 0);
  }
  return *this;
}

}  // namespace lumivane
