// SPDX-License-Identifier: Apache-2.0
#include "network/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace lumivane {

namespace {

// Wraps an IPv4 UDP socket on Linux, with single and batched sends and receives. Setup steps
// mostly throw std::system_error, while group membership, multicast sending options and traffic
// report failures as error codes or counts, so a running thread can carry on. Receives prepare a
// message header, let the system fill it and translate it into a ReceivedDatagram; batches do the
// same over arrays allocated once. Batched sends join equal-sized datagrams for the kernel to
// split when segmentation is on, and otherwise fall back to one message each. The descriptor is -1
// once closed or moved from, which the traffic calls check first.
std::error_code last_error() { return {errno, std::system_category()}; }

[[noreturn]] void throw_last_error() { throw std::system_error(last_error()); }

// Only the port is swapped; the address is already held in network order.
sockaddr_in to_sockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = endpoint.address.network_order;
  return address;
}

void set_flag(int fd, int level, int option) {
  const int on = 1;
  if (::setsockopt(fd, level, option, &on, sizeof on) != 0) throw_last_error();
}

// What one receive needs beside the data buffer: room for the sender's address and, with
// packet info, for the arrival interface and destination.
struct MessageRoom {
  sockaddr_in source{};
  iovec io{};
  // The system writes cmsghdr records into this array, so it needs their alignment.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
};

// The returned header points into `room` and `buffer`, so both must stay in place until the
// receive is done. It has to be prepared again for every receive, because the system overwrites
// the name length, control length and flags with what it delivered.
msghdr prepare_message(MessageRoom& room, std::span<std::uint8_t> buffer, bool packet_info) {
  room.io = {buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_name = &room.source;
  message.msg_namelen = sizeof room.source;
  message.msg_iov = &room.io;
  message.msg_iovlen = 1;
  if (packet_info) {
    message.msg_control = room.control;
    message.msg_controllen = sizeof room.control;
  }
  return message;
}

// The header is not changed; the system's macros for walking its control data want it writable.
void describe_message(msghdr& message, std::size_t received, bool packet_info, ReceivedDatagram& datagram) {
  const auto& source = *static_cast<const sockaddr_in*>(message.msg_name);
  datagram.size = received;  // the bytes stored: a longer datagram is cut to the buffer
  datagram.truncated = (message.msg_flags & MSG_TRUNC) != 0;
  datagram.source = Ipv4Address{source.sin_addr.s_addr};
  datagram.source_port = ntohs(source.sin_port);
  // Batches reuse their ReceivedDatagram entries, so an interface index from an earlier datagram
  // must not linger.
  datagram.arrival_interface.reset();
  if (!packet_info) return;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      // Copied out rather than read through a cast pointer, as control data is not guaranteed to
      // be aligned for in_pktinfo.
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      datagram.arrival_interface = info.ipi_ifindex;
      datagram.destination = Ipv4Address{info.ipi_addr.s_addr};
    }
  }
}

}  // namespace

std::uint32_t host_order(Ipv4Address address) { return ntohl(address.network_order); }
Ipv4Address from_host_order(std::uint32_t address) { return Ipv4Address{htonl(address)}; }

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
  char buffer[INET_ADDRSTRLEN] = {};
  if (text.size() >= sizeof buffer) return std::nullopt;
  std::memcpy(buffer, text.data(), text.size());
  in_addr address{};
  if (::inet_pton(AF_INET, buffer, &address) != 1) return std::nullopt;
  return Ipv4Address{address.s_addr};
}

std::string format_ipv4(Ipv4Address address) {
  // Network order stores the first octet at the lowest address, so reading byte by byte gives the
  // dotted order on any machine.
  const auto* b = reinterpret_cast<const std::uint8_t*>(&address.network_order);
  std::string text;
  text.reserve(15);  // fits the short-string buffer: no allocation per datagram
  for (int i = 0; i < 4; ++i) {
    if (i) text.push_back('.');
    const unsigned v = b[i];
    if (v >= 100) text.push_back(static_cast<char>('0' + v / 100));
    // The test is on the whole value, so inner zeros are kept: 105 gives '1', then 105 / 10 % 10 =
    // '0', then '5'. A 7 gives its last digit alone.
    if (v >= 10) text.push_back(static_cast<char>('0' + v / 10 % 10));
    text.push_back(static_cast<char>('0' + v % 10));
  }
  return text;
}

// Dotted addresses are answered without a lookup. Other names go through getaddrinfo(), which can
// block while a name server is asked, so this does not belong on a thread that handles packets. Of
// several addresses the first is taken.
std::optional<Ipv4Address> resolve_ipv4(const std::string& host) {
  if (auto dotted = parse_ipv4(host)) return dotted;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  // Copied out before the list that holds it is freed.
  const auto address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return Ipv4Address{address};
}

UdpSocket::UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) throw_last_error();
}

UdpSocket::~UdpSocket() { close(); }

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      packet_info_(other.packet_info_),
      segment_size_(std::exchange(other.segment_size_, 0)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is released first, or it would leak when overwritten.
    close();
    fd_ = std::exchange(other.fd_, -1);
    packet_info_ = other.packet_info_;
    segment_size_ = std::exchange(other.segment_size_, 0);
  }
  return *this;
}

// The duplicate refers to the same open socket: the binding, options and receive queue are common
// to both, and the socket lives until the last descriptor is closed. That is why packet_info_ is
// carried over, as the kernel option is already on for the copy.
UdpSocket UdpSocket::share() const {
  UdpSocket shared(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
  if (shared.fd_ < 0) throw_last_error();
  shared.packet_info_ = packet_info_;
  return shared;
}

void UdpSocket::enable_address_reuse() { set_flag(fd_, SOL_SOCKET, SO_REUSEADDR); }
void UdpSocket::enable_broadcast() { set_flag(fd_, SOL_SOCKET, SO_BROADCAST); }

void UdpSocket::enable_packet_info() {
  set_flag(fd_, IPPROTO_IP, IP_PKTINFO);
  // Set only after the kernel agreed, since set_flag() throws otherwise. Receives reserve control
  // room by this flag.
  packet_info_ = true;
}

// False means the kernel does not know the option or refuses the size; segment_size_ is then
// unchanged and sending works as before.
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

// Linux doubles the requested size for its own bookkeeping and reports the doubled value, so this
// can exceed what was asked for. A closed socket or a failed query gives 0.
int UdpSocket::receive_buffer_bytes() const {
  int bytes = 0;
  socklen_t length = sizeof bytes;
  if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0) return 0;
  return bytes;
}

// On by default in Linux, where a socket bound to the wildcard address also receives groups that
// other sockets on the machine joined. Off limits it to its own memberships.
void UdpSocket::set_multicast_all(bool on) {
  const int value = on ? 1 : 0;
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_ALL, &value, sizeof value) != 0) throw_last_error();
}

namespace {

// Failures are returned, not thrown, so one group that cannot be joined need not stop the others.
// Joining a group twice on the same interface is an error too, as is leaving one that was not
// joined.
std::error_code change_membership(int fd, int option, Ipv4Address group, Ipv4Address interface) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = group.network_order;
  request.imr_interface.s_addr = interface.network_order;
  if (::setsockopt(fd, IPPROTO_IP, option, &request, sizeof request) != 0) return last_error();
  return {};
}

}  // namespace

std::error_code UdpSocket::join_group(Ipv4Address group, Ipv4Address interface) {
  return change_membership(fd_, IP_ADD_MEMBERSHIP, group, interface);
}

std::error_code UdpSocket::leave_group(Ipv4Address group, Ipv4Address interface) {
  return change_membership(fd_, IP_DROP_MEMBERSHIP, group, interface);
}

// Affects outgoing multicast only; the interface for receiving is chosen with each join_group().
std::error_code UdpSocket::set_multicast_interface(Ipv4Address interface) {
  in_addr address{};
  address.s_addr = interface.network_order;
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address) != 0) return last_error();
  return {};
}

std::error_code UdpSocket::set_multicast_ttl(int hops) {
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &hops, sizeof hops) != 0) return last_error();
  return {};
}

// On Linux this option counts on the sending socket: it decides whether members on this same
// machine hear what is sent.
std::error_code UdpSocket::set_multicast_loop(bool on) {
  const int value = on ? 1 : 0;
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) != 0) return last_error();
  return {};
}

void UdpSocket::bind(Ipv4Endpoint local) {
  const sockaddr_in address = to_sockaddr(local);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) throw_last_error();
}

// After a bind to port 0 this is how the port the system picked is found.
Ipv4Endpoint UdpSocket::local_endpoint() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) throw_last_error();
  return {Ipv4Address{address.sin_addr.s_addr}, ntohs(address.sin_port)};
}

std::error_code UdpSocket::send_to(std::span<const std::uint8_t> datagram, Ipv4Endpoint target) {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  const sockaddr_in address = to_sockaddr(target);
  const auto sent = ::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // A UDP datagram is taken whole or not at all, so there is no partial count to handle.
  if (sent < 0) return last_error();
  return {};
}

std::error_code UdpSocket::receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  return receive_with(0, buffer, datagram);
}

std::error_code UdpSocket::try_receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  return receive_with(MSG_DONTWAIT, buffer, datagram);
}

// On an error `datagram` is left as it was. With MSG_DONTWAIT an empty queue is such an error
// (EAGAIN), and a signal can end a blocking wait with EINTR; the caller has to tell these from
// real failures.
std::error_code UdpSocket::receive_with(int flags, std::span<std::uint8_t> buffer,
                                        ReceivedDatagram& datagram) {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  MessageRoom room;
  msghdr message = prepare_message(room, buffer, packet_info_);
  const auto received = ::recvmsg(fd_, &message, flags);
  if (received < 0) return last_error();
  describe_message(message, static_cast<std::size_t>(received), packet_info_, datagram);
  return {};
}

// The vectors get their full size here and are not resized afterwards, so the pointers the headers
// hold into rooms and data stay valid.
struct ReceiveBatch::Slots {
  Slots(std::size_t capacity, std::size_t buffer_size)
      : buffer_size(buffer_size),
        data(capacity * buffer_size),
        rooms(capacity),
        headers(capacity),
        datagrams(capacity) {}
  std::size_t buffer_size;
  std::vector<std::uint8_t> data;  // one buffer after the other
  std::vector<MessageRoom> rooms;
  std::vector<mmsghdr> headers;
  std::vector<ReceivedDatagram> datagrams;

  std::span<std::uint8_t> buffer(std::size_t i) {
    return std::span(data).subspan(i * buffer_size, buffer_size);
  }
};

ReceiveBatch::ReceiveBatch(std::size_t capacity, std::size_t buffer_size)
    : slots_(std::make_unique<Slots>(capacity, buffer_size)) {}
ReceiveBatch::~ReceiveBatch() = default;

std::size_t ReceiveBatch::capacity() const { return slots_->datagrams.size(); }
const ReceivedDatagram& ReceiveBatch::datagram(std::size_t i) const { return slots_->datagrams[i]; }
// A view into the batch's own storage: the next try_receive_batch() on the same batch overwrites
// it. Copy whatever must last longer.
std::span<const std::uint8_t> ReceiveBatch::bytes(std::size_t i) const {
  return slots_->buffer(i).first(slots_->datagrams[i].size);
}

std::error_code UdpSocket::try_receive_batch(ReceiveBatch& batch) {
  // Cleared before anything can fail, so after an error the batch reads as empty instead of
  // showing the previous datagrams.
  batch.size_ = 0;
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  auto& slots = *batch.slots_;
  for (std::size_t i = 0; i < slots.headers.size(); ++i) {
    slots.headers[i] = {prepare_message(slots.rooms[i], slots.buffer(i), packet_info_), 0};
  }
  // With MSG_DONTWAIT the call returns what is queued, up to the batch, at once. An error
  // after the first datagram is kept by the system for the next call.
  const int received = ::recvmmsg(fd_, slots.headers.data(), static_cast<unsigned>(slots.headers.size()),
                                  MSG_DONTWAIT, nullptr);
  if (received < 0) return last_error();
  for (std::size_t i = 0; i < static_cast<std::size_t>(received); ++i) {
    // msg_len is the byte count recvmmsg() stored for this one message; the call's own result
    // counts messages.
    describe_message(slots.headers[i].msg_hdr, slots.headers[i].msg_len, packet_info_, slots.datagrams[i]);
  }
  batch.size_ = static_cast<std::size_t>(received);
  return {};
}

struct SendBatch::Slots {
  // Everything is allocated for the worst case, MAX_PARTS parts in every datagram, so adding and
  // sending allocate nothing.
  explicit Slots(std::size_t capacity)
      : parts(capacity * MAX_PARTS),
        headers(capacity),
        lengths(capacity),
        joined_parts(capacity * MAX_PARTS),
        joined_headers(capacity) {}
  // The headers point here at send time, so it lives as long as they do.
  sockaddr_in target{};
  std::vector<iovec> parts;  // MAX_PARTS for each datagram
  std::vector<mmsghdr> headers;
  std::vector<std::size_t> lengths;  // of each datagram
  // Segmented sends: the parts of up to SEGMENTS_PER_SEND datagrams one after the other,
  // and one message for each such run.
  std::vector<iovec> joined_parts;
  std::vector<mmsghdr> joined_headers;
};

SendBatch::SendBatch(std::size_t capacity) : slots_(std::make_unique<Slots>(capacity)) {}
SendBatch::~SendBatch() = default;

std::size_t SendBatch::capacity() const { return slots_->headers.size(); }

// Keeps pointers to the parts and copies no bytes: the caller's memory must stay unchanged until
// send_batch() returns. The caller also keeps the number of datagrams within capacity().
void SendBatch::add(std::initializer_list<std::span<const std::uint8_t>> parts) {
  auto& slots = *slots_;
  // Each datagram owns a fixed stretch of the array. If MAX_PARTS were 4, datagram 2 would start
  // at entry 8, however few parts the earlier ones used.
  iovec* first = &slots.parts[size_ * MAX_PARTS];
  std::size_t count = 0;
  std::size_t length = 0;
  for (const auto part : parts) {
    // Empty parts take no entry, and no more than MAX_PARTS entries are filled.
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

// Returns how many datagrams the system took. The batch is emptied whatever happens, so it can be
// refilled at once.
std::size_t UdpSocket::send_batch(SendBatch& batch, Ipv4Endpoint target) {
  auto& slots = *batch.slots_;
  const std::size_t count = batch.size_;
  batch.size_ = 0;
  if (fd_ < 0) return 0;
  slots.target = to_sockaddr(target);
  // The kernel cuts a joined message every segment_size_ bytes, so a single datagram of another
  // length would shift the borders of those after it.
  const bool all_segment_sized = std::all_of(slots.lengths.begin(), slots.lengths.begin() + count,
                                             [this](std::size_t length) { return length == segment_size_; });
  if (segment_size_ > 0 && all_segment_sized) return send_segmented(batch, count);
  return send_each(batch, 0, count);
}

// One message per datagram.
std::size_t UdpSocket::send_each(SendBatch& batch, std::size_t first, std::size_t last) {
  auto& slots = *batch.slots_;
  for (std::size_t i = first; i < last; ++i) {
    // add() leaves the target out because it is not known until the batch is sent.
    slots.headers[i].msg_hdr.msg_name = &slots.target;
    slots.headers[i].msg_hdr.msg_namelen = sizeof slots.target;
  }
  std::size_t next = first;
  std::size_t sent = 0;
  while (next < last) {
    // sendmmsg stops at the first datagram that fails and reports it on the next call,
    // which then sends nothing: that one is skipped.
    const int result =
        ::sendmmsg(fd_, slots.headers.data() + next, static_cast<unsigned>(last - next), MSG_NOSIGNAL);
    // The result may be short of what was asked; the loop goes on from the first datagram not yet
    // taken.
    if (result > 0) {
      next += static_cast<std::size_t>(result);
      sent += static_cast<std::size_t>(result);
    } else if (result == 0 || errno != EINTR) {
      // EINTR leaves `next` alone, so the same datagram is tried again. Anything else moves on by
      // one, which also guarantees that the loop ends.
      ++next;
    }
  }
  return sent;
}

// Runs of SEGMENTS_PER_SEND datagrams, one message each. A run the system refuses goes
// again one datagram per message, so that a failure costs the datagrams that fail and no
// more; when they then go, the route cannot segment (an interface or kernel without it)
// and the socket stops segmenting.
std::size_t UdpSocket::send_segmented(SendBatch& batch, std::size_t count) {
  auto& slots = *batch.slots_;
  std::size_t runs = 0;
  std::size_t joined = 0;
  // If SEGMENTS_PER_SEND were 4, 10 datagrams would make three runs: 0-3, 4-7 and 8-9.
  for (std::size_t first = 0; first < count; first += SEGMENTS_PER_SEND, ++runs) {
    const std::size_t last = std::min(count, first + SEGMENTS_PER_SEND);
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
    // The distance between the two pointers is the number of parts in this run, since `joined` has
    // moved past its last one.
    header.msg_iovlen = static_cast<std::size_t>(&slots.joined_parts[joined] - run_parts);
  }
  std::size_t next = 0;
  std::size_t sent = 0;
  while (next < runs) {
    errno = 0;
    const int result =
        ::sendmmsg(fd_, slots.joined_headers.data() + next, static_cast<unsigned>(runs - next), MSG_NOSIGNAL);
    if (result > 0) {
      // sendmmsg() counts runs, but the caller wants datagrams. With 10 datagrams in runs of 4,
      // run 2 adds min(10, 12) - 8 = 2.
      for (std::size_t run = next; run < next + static_cast<std::size_t>(result); ++run)
        sent += std::min(count, (run + 1) * SEGMENTS_PER_SEND) - run * SEGMENTS_PER_SEND;
      next += static_cast<std::size_t>(result);
      continue;
    }
    if (result < 0 && errno == EINTR) continue;
    const std::size_t first = next * SEGMENTS_PER_SEND;
    const std::size_t last = std::min(count, first + SEGMENTS_PER_SEND);
    const std::size_t one_by_one = send_each(batch, first, last);
    sent += one_by_one;
    ++next;
    // When none of them went, the fault lies with the target or route and not with segmentation,
    // so that stays on and the next run is tried.
    if (one_by_one > 0) {
      const int none = 0;
      ::setsockopt(fd_, SOL_UDP, UDP_SEGMENT, &none, sizeof none);
      // Zero also sends later batches down the one-message path. The datagrams from `last` on have
      // not been tried yet and follow that way now.
      segment_size_ = 0;
      return sent + send_each(batch, last, count);
    }
  }
  return sent;
}

// Leaves the descriptor open, so another thread blocked in a receive can return before close()
// gives the number back for reuse.
void UdpSocket::shutdown() {
  // On an unconnected UDP socket Linux answers ENOTCONN but still marks the socket shut
  // and wakes every waiting receive, which is all that is wanted here.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

std::error_code UdpSocket::close() {
  // The descriptor is gone whatever ::close answers (Linux releases it even on EINTR), so
  // it is forgotten first and never closed twice.
  if (fd_ < 0) return {};
  if (::close(std::exchange(fd_, -1)) != 0) return last_error();
  return {};
}

}  // namespace lumivane
