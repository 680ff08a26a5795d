// SPDX-License-Identifier: Apache-2.0
// The socket layer's fast path: Linux's calls that read or send many datagrams at once,
// segmentation offload, and the options only Linux has. See udp_socket.h.
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "network/socket_calls.h"
#include "network/udp_socket.h"

namespace lumivane {

using namespace socket_calls;

bool socket_fast_path() { return true; }

void socket_calls::read_path_control(const cmsghdr& control, ReceivedDatagram& datagram) {
  if (control.cmsg_level == SOL_SOCKET && control.cmsg_type == SO_RXQ_OVFL) {
    std::uint32_t dropped = 0;
    std::memcpy(&dropped, CMSG_DATA(&control), sizeof dropped);
    datagram.system_drops = dropped;
  }
}

bool UdpSocket::enable_segmentation(std::size_t datagram_size) {
  const int size = static_cast<int>(datagram_size);
  if (::setsockopt(fd_, SOL_UDP, UDP_SEGMENT, &size, sizeof size) != 0) return false;
  segment_size_ = datagram_size;
  return true;
}

void UdpSocket::request_receive_buffer(int bytes) {
  // Privileged processes may exceed the system's limit; others get at most the limit.
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
}

bool UdpSocket::enable_drop_count() {
  const int on = 1;
  if (::setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) != 0) return false;
  drop_count_ = true;
  return true;
}

bool UdpSocket::set_multicast_all(bool on) {
  const int value = on ? 1 : 0;
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &value, sizeof value) != 0) throw_last_error();
  return true;
}

bool UdpSocket::keep_only(Keeps kept) {
  // Classic BPF over the datagram as the socket gets it: SKF_NET_OFF reaches back to the IP
  // header, whose destination address (offset 16) is loaded in network byte order. The
  // link layer's packet type tells this machine's own address (PACKET_HOST) from a
  // broadcast (PACKET_BROADCAST from the wire, PACKET_LOOPBACK when this machine sent it).
  constexpr std::uint32_t IPV4_DESTINATION = 16;
  constexpr std::uint8_t KEEP = 0xff;  // a label, placed below
  std::vector<sock_filter> code = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(SKF_NET_OFF) + IPV4_DESTINATION),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, 0xf0000000),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0xe0000000, KEEP, 0),  // 224.0.0.0/4
  };
  if (kept == Keeps::MulticastAndUnicast) {
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(SKF_AD_OFF) + SKF_AD_PKTTYPE));
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PACKET_HOST, KEEP, 0));
  }
  code.push_back(BPF_STMT(BPF_RET | BPF_K, 0));                // not queued
  code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xffffffffU));      // queued whole
  const std::size_t keep_at = code.size() - 1;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (BPF_CLASS(code[i].code) == BPF_JMP && code[i].jt == KEEP) code[i].jt = static_cast<std::uint8_t>(keep_at - i - 1);
  }
  const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
  return ::setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

struct ReceiveBatch::PathRoom {
  explicit PathRoom(std::size_t capacity) : rooms(capacity), headers(capacity) {}
  std::vector<MessageRoom> rooms;
  std::vector<mmsghdr> headers;
};

ReceiveBatch::ReceiveBatch(std::size_t capacity, std::size_t buffer_size)
    : buffer_size_(buffer_size),
      data_(capacity * buffer_size),
      datagrams_(capacity),
      path_(std::make_unique<PathRoom>(capacity)) {}
ReceiveBatch::~ReceiveBatch() = default;

std::error_code UdpSocket::try_receive_batch(ReceiveBatch& batch) {
  batch.size_ = 0;
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  auto& slots = *batch.path_;
  for (std::size_t i = 0; i < slots.headers.size(); ++i) {
    slots.headers[i] = {prepare_message(slots.rooms[i], batch.buffer(i), packet_info_ || drop_count_), 0};
  }
  // With MSG_DONTWAIT the call returns what is queued, up to the batch, at once. An error
  // after the first datagram is kept by the system for the next call.
  const int received = ::recvmmsg(fd_, slots.headers.data(), static_cast<unsigned>(slots.headers.size()),
                                  MSG_DONTWAIT, nullptr);
  if (received < 0) return last_error();
  for (std::size_t i = 0; i < static_cast<std::size_t>(received); ++i) {
    describe_message(slots.headers[i].msg_hdr, slots.headers[i].msg_len, batch.datagrams_[i]);
  }
  batch.size_ = static_cast<std::size_t>(received);
  return {};
}

struct SendBatch::Slots {
  explicit Slots(std::size_t capacity)
      : parts(capacity * MAX_PARTS),
        headers(capacity),
        lengths(capacity),
        joined_parts(capacity * MAX_PARTS),
        joined_headers(capacity) {}
  sockaddr_in target{};
  std::vector<iovec> parts;  // MAX_PARTS for each datagram
  std::vector<mmsghdr> headers;
  std::vector<std::size_t> lengths;  // of each datagram
  // Segmented sends: the parts of up to SEGMENTS_PER_SEND datagrams one after the other,
  // and one message for each such run.
  std::vector<iovec> joined_parts;
  std::vector<mmsghdr> joined_headers;

  std::size_t send_each(int fd, std::size_t first, std::size_t last);
  std::size_t send_segmented(int fd, std::size_t& segment_size, std::size_t count);
};

SendBatch::SendBatch(std::size_t capacity) : slots_(std::make_unique<Slots>(capacity)) {}
SendBatch::~SendBatch() = default;

std::size_t SendBatch::capacity() const { return slots_->headers.size(); }

void SendBatch::add(std::initializer_list<std::span<const std::uint8_t>> parts) {
  auto& slots = *slots_;
  iovec* first = &slots.parts[size_ * MAX_PARTS];
  std::size_t count = 0;
  std::size_t length = 0;
  for (const auto part : parts) {
    if (part.empty() || count == MAX_PARTS) continue;
    // The system only reads through these; iovec has no const member.
    first[count++] = {const_cast<std::uint8_t*>(part.data()), part.size()};
    length += part.size();
  }
  slots.lengths[size_] = length;
  msghdr& header = slots.headers[size_].msg_hdr;
  header = {};
  header.msg_iov = first;
  header.msg_iovlen = count;
  ++size_;
}

std::size_t UdpSocket::send_batch(SendBatch& batch, Ipv4Endpoint target) {
  auto& slots = *batch.slots_;
  const std::size_t count = batch.size_;
  batch.size_ = 0;
  if (fd_ < 0) return 0;
  slots.target = to_sockaddr(target);
  const bool all_segment_sized = std::all_of(slots.lengths.begin(), slots.lengths.begin() + count,
                                             [this](std::size_t length) { return length == segment_size_; });
  if (segment_size_ > 0 && all_segment_sized) return slots.send_segmented(fd_, segment_size_, count);
  return slots.send_each(fd_, 0, count);
}

// One message per datagram.
std::size_t SendBatch::Slots::send_each(int fd, std::size_t first, std::size_t last) {
  auto& slots = *this;
  for (std::size_t i = first; i < last; ++i) {
    slots.headers[i].msg_hdr.msg_name = &slots.target;
    slots.headers[i].msg_hdr.msg_namelen = sizeof slots.target;
  }
  std::size_t next = first;
  std::size_t sent = 0;
  while (next < last) {
    // sendmmsg stops at the first datagram that fails and reports it on the next call,
    // which then sends nothing: that one is skipped.
    const int result =
        ::sendmmsg(fd, slots.headers.data() + next, static_cast<unsigned>(last - next), SEND_FLAGS);
    if (result > 0) {
      next += static_cast<std::size_t>(result);
      sent += static_cast<std::size_t>(result);
    } else if (result == 0 || errno != EINTR) {
      ++next;
    }
  }
  return sent;
}

// Runs of SEGMENTS_PER_SEND datagrams, one message each. A run the system refuses goes
// again one datagram per message, so that a failure costs the datagrams that fail and no
// more; when they then go, the route cannot segment (an interface or kernel without it)
// and the socket stops segmenting.
std::size_t SendBatch::Slots::send_segmented(int fd, std::size_t& segment_size, std::size_t count) {
  auto& slots = *this;
  std::size_t runs = 0;
  std::size_t joined = 0;
  for (std::size_t first = 0; first < count; first += UdpSocket::SEGMENTS_PER_SEND, ++runs) {
    const std::size_t last = std::min(count, first + UdpSocket::SEGMENTS_PER_SEND);
    iovec* const run_parts = &slots.joined_parts[joined];
    for (std::size_t i = first; i < last; ++i) {
      const msghdr& one = slots.headers[i].msg_hdr;
      for (std::size_t part = 0; part < one.msg_iovlen; ++part)
        slots.joined_parts[joined++] = one.msg_iov[part];
    }
    msghdr& header = slots.joined_headers[runs].msg_hdr;
    header = {};
    header.msg_name = &slots.target;
    header.msg_namelen = sizeof slots.target;
    header.msg_iov = run_parts;
    header.msg_iovlen = static_cast<std::size_t>(&slots.joined_parts[joined] - run_parts);
  }
  std::size_t next = 0;
  std::size_t sent = 0;
  while (next < runs) {
    errno = 0;
    const int result =
        ::sendmmsg(fd, slots.joined_headers.data() + next, static_cast<unsigned>(runs - next), SEND_FLAGS);
    if (result > 0) {
      for (std::size_t run = next; run < next + static_cast<std::size_t>(result); ++run)
        sent += std::min(count, (run + 1) * UdpSocket::SEGMENTS_PER_SEND) - run * UdpSocket::SEGMENTS_PER_SEND;
      next += static_cast<std::size_t>(result);
      continue;
    }
    if (result < 0 && errno == EINTR) continue;
    const std::size_t first = next * UdpSocket::SEGMENTS_PER_SEND;
    const std::size_t last = std::min(count, first + UdpSocket::SEGMENTS_PER_SEND);
    const std::size_t one_by_one = send_each(fd, first, last);
    sent += one_by_one;
    ++next;
    if (one_by_one > 0) {
      const int none = 0;
      ::setsockopt(fd, SOL_UDP, UDP_SEGMENT, &none, sizeof none);
      segment_size = 0;
      return sent + send_each(fd, last, count);
    }
  }
  return sent;
}

}  // namespace lumivane
