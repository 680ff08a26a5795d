// SPDX-License-Identifier: Apache-2.0
// The socket calls both paths share: plain POSIX, the same on every system the program
// builds for. The batches live in udp_socket_linux.cpp or udp_socket_portable.cpp.
#include "network/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "network/socket_calls.h"

namespace lumivane {

namespace socket_calls {

// Host-order port in, network order out; the address is already held in network order and is
// copied untouched, since a second swap would reverse it.
sockaddr_in to_sockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 6454 is 0x1936, so the bytes 0x19 0x36 go out in that order on any machine.
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = endpoint.address.network_order;
  return address;
}

// Can only turn an integer option on, and throws on refusal, where the multicast setters below
// return the error instead.
void set_flag(int fd, int level, int option) {
  const int on = 1;
  if (::setsockopt(fd, level, option, &on, sizeof on) != 0) throw_last_error();
}

// The header returned holds pointers into `room` and `buffer`, so both must stay in place until
// the message has been received and described.
msghdr prepare_message(MessageRoom& room, std::span<std::uint8_t> buffer, bool with_control) {
  room.io = {buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_name = &room.source;
  // The system overwrites this length, and the control length below, with what it actually filled
  // in, so a header must be prepared afresh before it is used again.
  message.msg_namelen = sizeof room.source;
  message.msg_iov = &room.io;
  message.msg_iovlen = 1;
  if (with_control) {
    message.msg_control = room.control;
    message.msg_controllen = sizeof room.control;
  }
  return message;
}

void describe_message(msghdr& message, std::size_t stored, ReceivedDatagram& datagram) {
  const auto& source = *static_cast<const sockaddr_in*>(message.msg_name);
  datagram.size = stored;  // a longer datagram is cut to the buffer
  // A 638-byte datagram read into a 600-byte buffer gives size 600 and truncated true; the other
  // 38 bytes are lost.
  datagram.truncated = (message.msg_flags & MSG_TRUNC) != 0;
  datagram.source = Ipv4Address{source.sin_addr.s_addr};
  datagram.source_port = ntohs(source.sin_port);
  // Cleared first because a caller may reuse one ReceivedDatagram, and a message without these
  // control entries must not show the previous one's values.
  datagram.arrival_interface.reset();
  datagram.system_drops.reset();
  // prepare_message leaves this null when no control data was asked for.
  if (message.msg_control == nullptr) return;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      // Copied out rather than cast, as control data need not be aligned for in_pktinfo.
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      datagram.arrival_interface = info.ipi_ifindex;
      // The destination from the packet's own header, so a broadcast or group address shows as
      // such.
      datagram.destination = Ipv4Address{info.ipi_addr.s_addr};
    } else {
      read_path_control(*c, datagram);
    }
  }
}

}  // namespace socket_calls

using namespace socket_calls;

// A dotted address is answered without a lookup; a name may block in the resolver. Only the first
// IPv4 result is used.
std::optional<Ipv4Address> resolve_ipv4(const std::string& host) {
  if (auto dotted = parse_ipv4(host)) return dotted;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  // Read before the list is freed; the AF_INET hint is what makes this cast valid.
  const auto address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return Ipv4Address{address};
}

UdpSocket::UdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
  if (fd_ < 0) throw_last_error();
  // The descriptor is not inherited by programs this one starts (POSIX; SOCK_CLOEXEC at
  // creation is not on every system).
  if (::fcntl(fd_, F_SETFD, FD_CLOEXEC) != 0) {
    // Saved before ::close, which may overwrite errno.
    const auto error = last_error();
    ::close(fd_);
    // A throwing constructor runs no destructor, hence the explicit close above.
    throw std::system_error(error);
  }
}

// Both descriptors name one system socket: binding, options and receive queue are common, and
// shutdown() on either affects both, but each is closed on its own.
UdpSocket UdpSocket::share() const {
  UdpSocket shared(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
  if (shared.fd_ < 0) throw_last_error();
  // These flags live in the object, not in the system's socket; without them the copy's receives
  // would offer no room for control data.
  shared.packet_info_ = packet_info_;
  shared.drop_count_ = drop_count_;
  return shared;
}

// Has to come before bind(), which is when the system checks it.
void UdpSocket::enable_address_reuse() { set_flag(fd_, SOL_SOCKET, SO_REUSEADDR); }
void UdpSocket::enable_broadcast() { set_flag(fd_, SOL_SOCKET, SO_BROADCAST); }

void UdpSocket::enable_packet_info() {
  set_flag(fd_, IPPROTO_IP, IP_PKTINFO);
  // Reached only if the option was accepted; from here on receive_with makes room for control
  // messages.
  packet_info_ = true;
}

// Answers 0 for a closed socket or a failed query. Linux reports twice the size that was
// requested, as it counts its own bookkeeping.
int UdpSocket::receive_buffer_bytes() const {
  int bytes = 0;
  socklen_t length = sizeof bytes;
  if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0) return 0;
  return bytes;
}

namespace {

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

// Takes the same group and interface pair that was joined.
std::error_code UdpSocket::leave_group(Ipv4Address group, Ipv4Address interface) {
  return change_membership(fd_, IP_DROP_MEMBERSHIP, group, interface);
}

// Affects only where outgoing multicast leaves; joins name their own interface.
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

// Decides whether multicast sent from here is also delivered to group members on this machine.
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

// Failures are returned, not thrown, a closed socket included. UDP takes a datagram whole or not
// at all, so the byte count needs no check.
std::error_code UdpSocket::send_to(std::span<const std::uint8_t> datagram, Ipv4Endpoint target) {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  const sockaddr_in address = to_sockaddr(target);
  const auto sent = ::sendto(fd_, datagram.data(), datagram.size(), SEND_FLAGS,
                             reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (sent < 0) return last_error();
  return {};
}

// Without flags the call waits until a datagram or an error arrives.
std::error_code UdpSocket::receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  return receive_with(0, buffer, datagram);
}

// With nothing queued this returns at once with the system's would-block error, which a caller
// draining the socket takes as the end.
std::error_code UdpSocket::try_receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  return receive_with(MSG_DONTWAIT, buffer, datagram);
}

std::error_code UdpSocket::receive_with(int flags, std::span<std::uint8_t> buffer,
                                        ReceivedDatagram& datagram) {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  MessageRoom room;
  msghdr message = prepare_message(room, buffer, packet_info_ || drop_count_);
  const auto received = ::recvmsg(fd_, &message, flags);
  if (received < 0) return last_error();
  // Zero bytes received is a valid empty datagram, not an end of stream, so it is described like
  // any other.
  describe_message(message, static_cast<std::size_t>(received), datagram);
  return {};
}

// Leaves the descriptor open, so a receive still under way on another thread never meets a reused
// number; close() releases it afterwards.
void UdpSocket::shutdown() {
  // On an unconnected UDP socket Linux answers ENOTCONN but still marks the socket shut
  // and wakes every waiting receive, which is all that is wanted here.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// Closing twice is harmless. The port stays bound while a descriptor from share() is still open.
std::error_code UdpSocket::close() {
  // The descriptor is gone whatever ::close answers (Linux releases it even on EINTR), so
  // it is forgotten first and never closed twice.
  if (fd_ < 0) return {};
  if (::close(std::exchange(fd_, -1)) != 0) return last_error();
  return {};
}

}  // namespace lumivane
