// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/ip_address.h"

namespace lumivane {

// A dotted address, or a host name looked up once (the first IPv4 address it has).
std::optional<Ipv4Address> resolve_ipv4(const std::string& host);

// The socket layer is one seam with two paths behind it, chosen when the program is
// built (the CMake option LUMIVANE_PORTABLE_SOCKETS):
//
// - the fast path, udp_socket_linux.cpp: several datagrams per system call each way
//   (recvmmsg, sendmmsg), UDP segmentation offload for runs of equal datagrams, the
//   system's count of datagrams it dropped for a full receive buffer (SO_RXQ_OVFL), a
//   privileged receive buffer beyond the system's limit, IP_MULTICAST_ALL;
// - the portable path, udp_socket_portable.cpp: one plain call per datagram and no
//   Linux-only option. Batches are still filled and sent whole, one call at a time, so
//   every caller works unchanged; what a path cannot do it answers (false, nothing).
//
// udp_socket.cpp holds the calls both paths share. Every Linux-only call lives in the
// fast path's files (udp_socket_linux.cpp, wake_signal_linux.cpp); nothing above this
// layer names a system call. A port to another system replaces the portable files, not
// their callers.

// True when this build reads and sends through the Linux fast path.
bool socket_fast_path();

struct ReceivedDatagram {
  std::size_t size = 0;    // bytes stored in the buffer
  bool truncated = false;  // the datagram was longer than the buffer: only its start was stored
  Ipv4Address source;
  std::uint16_t source_port = 0;
  std::optional<int> arrival_interface;  // set when packet info was asked for
  Ipv4Address destination;               // the header's destination, with packet info
  // The system's count of datagrams it dropped on this socket, since the socket was made,
  // because the receive buffer was full: with enable_drop_count, on the fast path.
  std::optional<std::uint32_t> system_drops;
};

// Room for several datagrams, filled by one UdpSocket::try_receive_batch call: under
// load one system call then reads what would otherwise take one each.
class ReceiveBatch {
 public:
  ReceiveBatch(std::size_t capacity, std::size_t buffer_size);
  ~ReceiveBatch();
  ReceiveBatch(const ReceiveBatch&) = delete;
  ReceiveBatch& operator=(const ReceiveBatch&) = delete;

  std::size_t capacity() const { return datagrams_.size(); }
  std::size_t size() const { return size_; }  // datagrams the last read stored
  const ReceivedDatagram& datagram(std::size_t i) const { return datagrams_[i]; }
  // The stored bytes of datagram i.
  std::span<const std::uint8_t> bytes(std::size_t i) const {
    return std::span(data_).subspan(i * buffer_size_, datagrams_[i].size);
  }

 private:
  friend class UdpSocket;
  std::span<std::uint8_t> buffer(std::size_t i) { return std::span(data_).subspan(i * buffer_size_, buffer_size_); }

  struct PathRoom;  // what the build's socket path needs beside the buffers
  std::size_t buffer_size_;
  std::vector<std::uint8_t> data_;  // one buffer after the other
  std::vector<ReceivedDatagram> datagrams_;
  std::unique_ptr<PathRoom> path_;
  std::size_t size_ = 0;
};

// Datagrams for one UdpSocket::send_batch call, each gathered from up to MAX_PARTS pieces
// of the caller's memory, which must stay valid until the batch is sent or cleared:
// nothing is copied until the system copies it, and one system call sends them all.
class SendBatch {
 public:
  static constexpr std::size_t MAX_PARTS = 3;

  explicit SendBatch(std::size_t capacity);
  ~SendBatch();
  SendBatch(const SendBatch&) = delete;
  SendBatch& operator=(const SendBatch&) = delete;

  std::size_t capacity() const;
  std::size_t size() const { return size_; }
  bool full() const { return size_ == capacity(); }
  // One datagram: the parts one after the other; empty parts are left out. The batch
  // must not be full.
  void add(std::initializer_list<std::span<const std::uint8_t>> parts);
  void clear() { size_ = 0; }

 private:
  friend class UdpSocket;
  struct Slots;
  std::unique_ptr<Slots> slots_;
  std::size_t size_ = 0;
};

// The one wrapper around the operating system's UDP socket calls. Set-up calls throw
// std::system_error with the system's description of the failure; the calls made per
// datagram report through their result instead.
class UdpSocket {
 public:
  UdpSocket();  // an IPv4 UDP socket
  ~UdpSocket();
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Another descriptor of the same socket: what is sent through it leaves from this
  // socket's address and port, and the socket lives until every descriptor is closed.
  // Throws std::system_error.
  UdpSocket share() const;

  void enable_address_reuse();
  void enable_broadcast();
  void enable_packet_info();               // report the arrival interface and destination of each datagram
  bool reports_packet_info() const { return packet_info_; }
  void request_receive_buffer(int bytes);  // best effort: the system may grant less
  // Fast path: every datagram read carries the system's count of datagrams it dropped
  // (ReceivedDatagram::system_drops). False where the system cannot say.
  bool enable_drop_count();
  // The room the system grants queued datagrams, as it counts it (on Linux twice what was
  // granted, for its bookkeeping); 0 when closed.
  int receive_buffer_bytes() const;
  // Linux: send_batch hands the system up to SEGMENTS_PER_SEND datagrams of exactly
  // `datagram_size` bytes as one message, which it cuts into those datagrams again (UDP
  // segmentation offload): the same datagrams on the wire at a fraction of the cost.
  // False when the system cannot; batches then go one message per datagram.
  bool enable_segmentation(std::size_t datagram_size);
  static constexpr std::size_t SEGMENTS_PER_SEND = 64;
  // Linux: whether a wildcard socket also takes the multicast groups other sockets joined
  // (on by default). The portable path leaves the system's default and answers false.
  bool set_multicast_all(bool on);
  // What a socket beside another on the same port lets the system queue for it.
  enum class Keeps {
    Multicast,            // datagrams sent to a multicast group only
    MulticastAndUnicast,  // those, and datagrams sent to this machine's own address
  };
  // Fast path: a socket filter the system runs before it queues a datagram, so that a
  // broadcast, which the system queues on every socket bound to its port, is left to the
  // one socket meant to read it and costs the others nothing. False where the system
  // cannot (the portable path): the socket then queues what its binding takes.
  bool keep_only(Keeps kept);
  // Membership of a multicast group on the interface with the given address. The system
  // answers std::errc::no_buffer_space when the socket holds as many as it allows.
  std::error_code join_group(Ipv4Address group, Ipv4Address interface);
  std::error_code leave_group(Ipv4Address group, Ipv4Address interface);
  // Where multicast this socket sends leaves: the interface with this address, how many
  // routers it may cross (1: none, it stays on the link) and whether this machine's own
  // members of the group receive it too. Each answers the system's refusal, if any.
  std::error_code set_multicast_interface(Ipv4Address interface);
  std::error_code set_multicast_ttl(int hops);
  std::error_code set_multicast_loop(bool on);
  void bind(Ipv4Endpoint local);
  Ipv4Endpoint local_endpoint() const;

  std::error_code send_to(std::span<const std::uint8_t> datagram, Ipv4Endpoint target);
  // Sends every datagram of the batch to `target`, as many per system call as the system
  // takes, and empties the batch. A datagram the system refuses is skipped and the rest
  // still go; the result is how many were sent.
  std::size_t send_batch(SendBatch& batch, Ipv4Endpoint target);

  // Waits for one datagram. An error ends the wait; after shutdown() it also returns
  // promptly, with size 0 and no error, so the caller must test its own stop flag.
  std::error_code receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram);
  // The same without waiting: std::errc::resource_unavailable_try_again when none is queued.
  std::error_code try_receive(std::span<std::uint8_t> buffer, ReceivedDatagram& datagram);
  // Reads, without waiting, as many queued datagrams as the batch holds; fewer than its
  // capacity means the queue ran dry. Errors as try_receive, with an empty batch.
  std::error_code try_receive_batch(ReceiveBatch& batch);

  // Wakes a thread waiting in receive() without releasing the descriptor, which stays
  // valid until close() or destruction by its owner.
  void shutdown();
  // Releases the descriptor; the system's complaint about it, if any, is the result. A
  // socket already closed answers no error.
  std::error_code close();
  int native_handle() const { return fd_; }

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  std::error_code receive_with(int flags, std::span<std::uint8_t> buffer, ReceivedDatagram& datagram);

  int fd_ = -1;
  bool packet_info_ = false;
  bool drop_count_ = false;
  std::size_t segment_size_ = 0;  // 0: no segmentation
};

}  // namespace lumivane
