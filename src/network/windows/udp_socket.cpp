// SPDX-License-Identifier: Apache-2.0
// The socket layer on Winsock: the portable path's meaning (one call per datagram,
// batches filled and sent whole) with Windows' calls. See udp_socket.h.
//
// What differs from POSIX:
// - every socket is non-blocking (winsock::new_udp_socket), since Winsock has no per-call
//   MSG_DONTWAIT; receive() waits in WSAPoll; nor does a port unreachable answer to an
//   earlier send fail the next receive (WSAECONNRESET), which would end a receive thread;
// - a datagram longer than the buffer fails with WSAEMSGSIZE, its start stored: read as
//   truncated, as MSG_TRUNC is elsewhere;
// - SO_REUSEADDR lets another socket take a port outright, even from one that did not ask
//   for sharing: a socket that did not ask for reuse binds with SO_EXCLUSIVEADDRUSE, so
//   that no other program can take its port, as no other can on Linux;
// - the arrival interface and destination come through WSARecvMsg, looked up at run time.
#include "network/udp_socket.h"

#include "network/windows/winsock.h"

#include <mswsock.h>
#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

#include "network/socket_wait.h"

namespace lumivane {

namespace {

using winsock::handle_of;
using winsock::last_error;
using winsock::socket_of;
using winsock::throw_last_error;

sockaddr_in to_sockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(endpoint.port);
  address.sin_addr.s_addr = endpoint.address.network_order;
  return address;
}

template <typename Value>
int set_option(SOCKET socket, int level, int option, const Value& value) {
  return ::setsockopt(socket, level, option, reinterpret_cast<const char*>(&value), sizeof value);
}

void set_flag(SOCKET socket, int level, int option) {
  const DWORD on = 1;
  if (set_option(socket, level, option, on) != 0) throw_last_error();
}

bool flag_set(SOCKET socket, int level, int option) {
  DWORD value = 0;
  int length = sizeof value;
  return ::getsockopt(socket, level, option, reinterpret_cast<char*>(&value), &length) == 0 && value != 0;
}

// WSARecvMsg is an extension of the provider, found through the socket.
LPFN_WSARECVMSG receive_message_call(SOCKET socket) {
  static const LPFN_WSARECVMSG call = [socket] {
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG found = nullptr;
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &found, sizeof found, &returned,
                   nullptr, nullptr) != 0)
      return LPFN_WSARECVMSG{nullptr};
    return found;
  }();
  return call;
}

void describe_source(const sockaddr_in& source, ReceivedDatagram& datagram) {
  datagram.source = Ipv4Address{source.sin_addr.s_addr};
  datagram.source_port = ::ntohs(source.sin_port);
  datagram.arrival_interface.reset();
  datagram.system_drops.reset();
}

// One datagram without waiting. WSAEMSGSIZE stored the datagram's start: truncated.
std::error_code receive_plain(SOCKET socket, std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  sockaddr_in source{};
  int length = sizeof source;
  const int received = ::recvfrom(socket, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()),
                                  0, reinterpret_cast<sockaddr*>(&source), &length);
  datagram.truncated = false;
  if (received == SOCKET_ERROR) {
    const int code = ::WSAGetLastError();
    if (code != WSAEMSGSIZE) return winsock::error(code);
    datagram.truncated = true;
  }
  datagram.size = datagram.truncated ? buffer.size() : static_cast<std::size_t>(received);
  describe_source(source, datagram);
  return {};
}

std::error_code receive_with_packet_info(SOCKET socket, std::span<std::uint8_t> buffer,
                                         ReceivedDatagram& datagram) {
  const LPFN_WSARECVMSG receive_message = receive_message_call(socket);
  if (receive_message == nullptr) return winsock::error(WSAEOPNOTSUPP);
  sockaddr_in source{};
  WSABUF data{static_cast<ULONG>(buffer.size()), reinterpret_cast<char*>(buffer.data())};
  alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))];
  WSAMSG message{};
  message.name = reinterpret_cast<sockaddr*>(&source);
  message.namelen = sizeof source;
  message.lpBuffers = &data;
  message.dwBufferCount = 1;
  message.Control = {sizeof control, control};
  DWORD received = 0;
  datagram.truncated = false;
  if (receive_message(socket, &message, &received, nullptr, nullptr) != 0) {
    const int code = ::WSAGetLastError();
    if (code != WSAEMSGSIZE) return winsock::error(code);
    datagram.truncated = true;
    received = static_cast<DWORD>(buffer.size());
  }
  datagram.truncated = datagram.truncated || (message.dwFlags & MSG_TRUNC) != 0;
  datagram.size = received;
  describe_source(source, datagram);
  for (WSACMSGHDR* c = WSA_CMSG_FIRSTHDR(&message); c != nullptr; c = WSA_CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
    IN_PKTINFO info{};
    std::memcpy(&info, WSA_CMSG_DATA(c), sizeof info);
    datagram.arrival_interface = static_cast<int>(info.ipi_ifindex);
    datagram.destination = Ipv4Address{info.ipi_addr.s_addr};
  }
  return {};
}

}  // namespace

bool socket_fast_path() { return false; }

std::optional<Ipv4Address> resolve_ipv4(const std::string& host) {
  if (auto dotted = parse_ipv4(host)) return dotted;
  if (!winsock::ready()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  const auto address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return Ipv4Address{address};
}

UdpSocket::UdpSocket() : fd_(handle_of(winsock::new_udp_socket())) {}

UdpSocket UdpSocket::share() const {
  WSAPROTOCOL_INFOW info{};
  if (::WSADuplicateSocketW(socket_of(fd_), ::GetCurrentProcessId(), &info) != 0) throw_last_error();
  UdpSocket shared(handle_of(winsock::new_udp_socket(&info)));
  shared.packet_info_ = packet_info_;
  shared.drop_count_ = drop_count_;
  return shared;
}

void UdpSocket::enable_address_reuse() { set_flag(socket_of(fd_), SOL_SOCKET, SO_REUSEADDR); }
void UdpSocket::enable_broadcast() { set_flag(socket_of(fd_), SOL_SOCKET, SO_BROADCAST); }

void UdpSocket::enable_packet_info() {
  set_flag(socket_of(fd_), IPPROTO_IP, IP_PKTINFO);
  packet_info_ = true;
}

void UdpSocket::request_receive_buffer(int bytes) {
  set_option(socket_of(fd_), SOL_SOCKET, SO_RCVBUF, bytes);  // the system may grant less
}

bool UdpSocket::enable_drop_count() { return false; }

int UdpSocket::receive_buffer_bytes() const {
  int bytes = 0;
  int length = sizeof bytes;
  if (fd_ < 0 ||
      ::getsockopt(socket_of(fd_), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&bytes), &length) != 0)
    return 0;
  return bytes;
}

bool UdpSocket::enable_segmentation(std::size_t) { return false; }

// Neither can be told to Windows: the listener keeps to its own groups and bindings itself,
// as on the portable path.
bool UdpSocket::set_multicast_all(bool) { return false; }

bool UdpSocket::keep_only(Keeps) { return false; }

namespace {

std::error_code change_membership(SOCKET socket, int option, Ipv4Address group, Ipv4Address interface) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = group.network_order;
  request.imr_interface.s_addr = interface.network_order;
  if (set_option(socket, IPPROTO_IP, option, request) != 0) return last_error();
  return {};
}

std::error_code answer(int result) { return result != 0 ? last_error() : std::error_code{}; }

}  // namespace

std::error_code UdpSocket::join_group(Ipv4Address group, Ipv4Address interface) {
  return change_membership(socket_of(fd_), IP_ADD_MEMBERSHIP, group, interface);
}

std::error_code UdpSocket::leave_group(Ipv4Address group, Ipv4Address interface) {
  return change_membership(socket_of(fd_), IP_DROP_MEMBERSHIP, group, interface);
}

std::error_code UdpSocket::set_multicast_interface(Ipv4Address interface) {
  in_addr address{};
  address.s_addr = interface.network_order;
  return answer(set_option(socket_of(fd_), IPPROTO_IP, IP_MULTICAST_IF, address));
}

std::error_code UdpSocket::set_multicast_ttl(int hops) {
  return answer(set_option(socket_of(fd_), IPPROTO_IP, IP_MULTICAST_TTL, static_cast<DWORD>(hops)));
}

std::error_code UdpSocket::set_multicast_loop(bool on) {
  return answer(set_option(socket_of(fd_), IPPROTO_IP, IP_MULTICAST_LOOP, static_cast<DWORD>(on ? 1 : 0)));
}

void UdpSocket::bind(Ipv4Endpoint local) {
  const SOCKET socket = socket_of(fd_);
  const bool shares = flag_set(socket, SOL_SOCKET, SO_REUSEADDR);
  // Best effort: the port is still bound where the system lacks the option.
  if (!shares) set_option(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, DWORD{1});
  const sockaddr_in address = to_sockaddr(local);
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
  const int code = ::WSAGetLastError();
  // A socket that would share the port is refused with WSAEACCES where another holds it
  // exclusively: to the operator that is a port in use, as on other systems.
  throw std::system_error(winsock::error(shares && code == WSAEACCES ? WSAEADDRINUSE : code));
}

Ipv4Endpoint UdpSocket::local_endpoint() const {
  sockaddr_in address{};
  int length = sizeof address;
  if (::getsockname(socket_of(fd_), reinterpret_cast<sockaddr*>(&address), &length) != 0) throw_last_error();
  return {Ipv4Address{address.sin_addr.s_addr}, ::ntohs(address.sin_port)};
}

std::error_code UdpSocket::send_to(std::span<const std::uint8_t> datagram, Ipv4Endpoint target) {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  const sockaddr_in address = to_sockaddr(target);
  return answer(::sendto(socket_of(fd_), reinterpret_cast<const char*>(datagram.data()),
                         static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&address),
                         sizeof address) == SOCKET_ERROR);
}

std::error_code UdpSocket::receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  for (;;) {
    const std::error_code error = try_receive(buffer, datagram);
    if (error != std::errc::resource_unavailable_try_again) {
      // After shutdown() Windows answers WSAESHUTDOWN: the promised empty datagram.
      if (error != std::errc::broken_pipe) return error;
      datagram = {};
      return {};
    }
    SocketWait wait = readable_wait(fd_);
    std::error_code wait_error;
    if (wait_for_sockets({&wait, 1}, WAIT_FOREVER, wait_error) < 0) return wait_error;
    if (wait.revents & (POLLHUP | POLLERR | POLLNVAL) && !is_readable(wait)) {
      datagram = {};
      return {};
    }
  }
}

std::error_code UdpSocket::try_receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram) {
  if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  return packet_info_ ? receive_with_packet_info(socket_of(fd_), buffer, datagram)
                      : receive_plain(socket_of(fd_), buffer, datagram);
}

void UdpSocket::shutdown() {
  if (fd_ >= 0) ::shutdown(socket_of(fd_), SD_BOTH);
}

std::error_code UdpSocket::close() {
  if (fd_ < 0) return {};
  return answer(::closesocket(socket_of(std::exchange(fd_, -1))));
}

struct SendBatch::Slots {
  explicit Slots(std::size_t capacity) : parts(capacity * MAX_PARTS), counts(capacity) {}
  std::vector<WSABUF> parts;         // MAX_PARTS for each datagram
  std::vector<std::size_t> counts;   // parts of each datagram
};

SendBatch::SendBatch(std::size_t capacity) : slots_(std::make_unique<Slots>(capacity)) {}
SendBatch::~SendBatch() = default;

std::size_t SendBatch::capacity() const { return slots_->counts.size(); }

void SendBatch::add(std::initializer_list<std::span<const std::uint8_t>> parts) {
  auto& slots = *slots_;
  WSABUF* first = &slots.parts[size_ * MAX_PARTS];
  std::size_t count = 0;
  for (const auto part : parts) {
    if (part.empty() || count == MAX_PARTS) continue;
    // The system only reads through these; WSABUF has no const member.
    first[count++] = {static_cast<ULONG>(part.size()),
                      reinterpret_cast<char*>(const_cast<std::uint8_t*>(part.data()))};
  }
  slots.counts[size_] = count;
  ++size_;
}

std::size_t UdpSocket::send_batch(SendBatch& batch, Ipv4Endpoint target) {
  auto& slots = *batch.slots_;
  const std::size_t count = batch.size_;
  batch.size_ = 0;
  if (fd_ < 0) return 0;
  const sockaddr_in address = to_sockaddr(target);
  std::size_t sent = 0;
  for (std::size_t i = 0; i < count; ++i) {
    DWORD bytes = 0;
    const int result = ::WSASendTo(socket_of(fd_), &slots.parts[i * SendBatch::MAX_PARTS],
                                   static_cast<DWORD>(slots.counts[i]), &bytes, 0,
                                   reinterpret_cast<const sockaddr*>(&address), sizeof address, nullptr, nullptr);
    if (result == 0) ++sent;  // a datagram the system refuses is skipped
  }
  return sent;
}

}  // namespace lumivane
