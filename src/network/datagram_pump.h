// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/clock.h"
#include "core/protocol.h"
#include "network/gather_rule.h"
#include "network/udp_socket.h"
#include "network/wake_signal.h"
#include "platform/diagnostics.h"
#include "wire/datagram.h"
#include "wire/drop_reason.h"

namespace lumivane {

// A listening socket and which of its datagrams count: all of them, only those that
// arrived on one interface (for a socket bound to the limited broadcast address), or only
// those sent to a multicast group (for a group socket beside one bound to an address).
//
// Where the system cannot be told which datagrams a socket beside others on its port is
// to queue (UdpSocket::keep_only, UdpSocket::set_multicast_all: the portable path), the
// socket also reads what another socket reads, and these leave those copies to it:
// datagrams to `broadcast_copies` (a group socket beside a wildcard one, which reads the
// broadcasts) and, with `own_groups`, multicast to any other group. They need packet info.
struct ListenSocket {
  UdpSocket socket;
  std::optional<int> only_interface;
  bool only_multicast = false;
  std::vector<Ipv4Address> broadcast_copies = {};
  std::optional<std::vector<Ipv4Address>> own_groups = std::nullopt;
};

// Every datagram the pump hands over, for a recording.
using DatagramTap = std::function<void(const Datagram&)>;

// Where a pump hands what it reads, on the pump's thread: each datagram, and the count of
// those it did not hand over, with why (a socket's interface or group filter, or the
// system's drops for a full receive buffer where the socket can say).
class DatagramSink {
 public:
  virtual ~DatagramSink() = default;
  // Before the receive thread starts: the port a listening socket is bound to (the one
  // asked for, or the system's choice for port 0) and the protocol read on it.
  virtual void listening(Protocol protocol, std::uint16_t port) = 0;
  virtual void take(const Datagram& datagram) = 0;
  virtual void not_taken(DropReason reason, std::uint64_t datagrams) = 0;
};

// Reads datagrams from a set of listening sockets and hands each to a handler, one at a
// time, in order of reading. run() blocks on the calling thread until stop() (from any
// thread) wakes it through an event descriptor, or a socket fails. The sockets are
// closed by run() as it leaves, so no descriptor is released while it may still be read.
class DatagramPump {
 public:
  // Work on the sockets, run on the pump's thread between reads; it may add sockets.
  using SocketTask = std::function<void(std::vector<ListenSocket>& sockets)>;

  // Room for each datagram read: more than the longest of either protocol (an E1.31
  // discovery page of 1144 bytes). A longer one is cut, marked truncated, and refused by
  // the intake as too long.
  static constexpr std::size_t BUFFER_SIZE = 2048;
  // Datagrams read by one system call, and from one socket before the others get their turn.
  static constexpr std::size_t READ_BATCH = 32;
  static constexpr std::size_t DRAIN_BATCH = 64;
  // Datagrams paced or sent in bursts as a show sends them would wake the thread once
  // each; GatherRule says when to let them gather for GatherRule::GATHER instead. At
  // 100 000 datagrams/s that is 50 queued, well within the smallest receive buffer an
  // unprivileged process gets (208 KiB); the delay is far below a display frame.
  //
  // A timed wait can overrun by milliseconds on a busy or virtual machine, and the queue
  // then grows for that long. So the pump gathers only where every socket's receive
  // buffer (UdpSocket::receive_buffer_bytes) has at least this much room: 10 ms of 50 000
  // datagrams/s. An unprivileged process gets it only where net.core.rmem_max allows;
  // elsewhere datagrams are read as they come, as before.
  static constexpr int GATHER_BUFFER_BYTES = 2 * 1024 * 1024;

  // A sink that throws loses that datagram only: the line "Packet Error: <why>" goes
  // to `packet_errors` and the next datagram is read as usual.
  explicit DatagramPump(std::vector<ListenSocket> sockets, SecondsClock clock = steady_seconds,
                        DiagnosticSink packet_errors = print_diagnostic);  // throws std::system_error
  ~DatagramPump();
  DatagramPump(const DatagramPump&) = delete;
  DatagramPump& operator=(const DatagramPump&) = delete;

  void run(DatagramSink& sink);
  // The same with a sink of one function, for a loop that counts nothing it did not get.
  void run(const std::function<void(const Datagram&)>& take);
  void stop();
  // Whether datagrams may gather on these sockets: only where every receive buffer has
  // GATHER_BUFFER_BYTES of room.
  static bool may_gather(const std::vector<ListenSocket>& sockets);
  bool running() const { return running_.load(std::memory_order_acquire); }
  // Any thread: `task` runs on the pump's thread at its next wake, in order of posting;
  // tasks still waiting when run() ends are dropped.
  void post(SocketTask task);
  // Any thread: from its next wake on, the pump shows every datagram it hands over to
  // `tap` on its own thread before the sink, those the intake will refuse included; an
  // empty tap ends that. Sockets bound to every address then report each datagram's
  // destination.
  void set_tap(DatagramTap tap);

 private:
  // The datagrams read, or nothing when the socket failed.
  std::optional<std::size_t> drain(std::size_t index, DatagramSink& sink);
  void gather();
  void hand_over(DatagramSink& sink, const Datagram& datagram);
  void report_packet_error(const char* why) const;
  void wake();
  void run_tasks();
  // What the pump knows of socket `index`, learnt at its first datagram.
  struct SocketNotes {
    Ipv4Endpoint local;
    std::uint32_t system_drops = 0;  // the system's count as last read
  };
  SocketNotes& notes(std::size_t index);
  void count_system_drops(SocketNotes& notes, DatagramSink& sink);

  std::vector<ListenSocket> sockets_;
  const SecondsClock clock_;
  const DiagnosticSink packet_errors_;
  std::atomic<bool> running_{true};
  WakeSignal wake_;
  ReceiveBatch batch_;
  GatherRule gather_rule_;
  std::mutex tasks_mutex_;
  std::vector<SocketTask> tasks_;
  DatagramTap tap_;                       // the pump's thread's only
  std::vector<std::optional<SocketNotes>> notes_;  // by socket
};

}  // namespace lumivane
