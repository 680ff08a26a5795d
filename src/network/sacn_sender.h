// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/clock.h"
#include "network/udp_socket.h"
#include "wire/sacn_source.h"

namespace lumivane {

// This machine's CID (from its identity, the same from run to run) and source name,
// "Lumivane (host)".
Cid local_sacn_cid();
std::string local_sacn_source_name();

// Who sends and where to. With no `destination`, each universe goes to its multicast group
// (239.255.hi.lo, E1.31-2016 §9.3.1) out of the interface with the address `interface_ip`;
// with one, every packet goes to that address alone.
struct SacnSenderSetup {
  std::string interface_ip = "0.0.0.0";    // the source address; "0.0.0.0": the system chooses
  std::optional<Ipv4Address> destination;  // unicast; nothing: multicast
  int ttl = 1;                             // routers multicast may cross; 1 keeps it on the link
  std::uint16_t port = SACN_PORT;          // moved only by tests
  Cid cid{};
  std::string source_name = "Lumivane";
  std::uint8_t priority = SACN_PRIORITY_DEFAULT;  // 1-200, for sends that name none
  SecondsClock clock = steady_seconds;            // when discovery is due
};

// An E1.31 source on one socket, shared by every tool that sends: one CID, one sequence
// count per universe, so levels and per-address priorities from the generator, blackout
// and highlight on a universe reach receivers in an order they accept.
//
// It remembers the universes it has sent and not yet terminated: it announces them by
// universe discovery every 10 s (E1.31-2016 §6.4, §8), the first time with the first
// packet, and terminate() or close() ends each with three Stream_Terminated packets
// (§6.2.6), so receivers let go of it at once instead of after their 2.5 s timeout.
//
// Safe to send through from several threads at once; after close() every send is refused.
class SacnSender {
 public:
  // Throws std::system_error only when no socket can be made. A source address this machine
  // does not have leaves the socket unbound and multicast on the system's default interface;
  // setup_error() says why.
  explicit SacnSender(SacnSenderSetup setup);
  ~SacnSender();
  SacnSender(const SacnSender&) = delete;
  SacnSender& operator=(const SacnSender&) = delete;

  // One data packet of levels (null START code) or per-address priorities (0xDD, one
  // priority per channel, 0 for channels this source does not drive). Nothing is sent for a
  // universe outside 1-63999, a priority outside 1-200 or more than 512 slots; the answer
  // says whether the system took the datagram.
  bool send_levels(UniverseId universe, std::span<const std::uint8_t> levels,
                   std::optional<std::uint8_t> priority = std::nullopt);
  bool send_priorities(UniverseId universe, std::span<const std::uint8_t> priorities,
                       std::optional<std::uint8_t> priority = std::nullopt);
  // A synchronisation packet on the sync address (E1.31-2016 §6.3), after a pass over the
  // universes that name it; nothing while there is none.
  bool send_sync();

  // Ends `universe` (or every universe sent) with three Stream_Terminated packets; one
  // never sent, or already ended, gets none.
  void terminate(UniverseId universe);
  void terminate(std::span<const UniverseId> universes);
  void terminate_all();
  // Sends universe discovery when 10 s have passed since the last; every send does this
  // itself, so only a sender that goes quiet while holding universes needs to call it.
  void announce_if_due();

  // The sync address named in every data packet from now on; 0 for none. Refused (false)
  // outside 1-63999.
  bool set_sync_address(UniverseId sync_address);
  // The priority of sends that name none; refused (false) outside 1-200.
  bool set_priority(std::uint8_t priority);

  // Terminates every universe still sent, then releases the socket. A second close does nothing.
  void close();

  const Cid& cid() const { return cid_; }
  // True when each universe goes to its multicast group, false when to one address.
  bool multicast() const { return !destination_; }
  std::error_code setup_error() const { return setup_error_; }
  // The universes sent and not yet terminated, ascending.
  std::vector<UniverseId> universes() const;
  // Datagrams the system took, and those it refused, since the sender was made.
  std::uint64_t sent() const;
  std::uint64_t failed() const;

 private:
  struct OpenedSocket {
    UdpSocket socket;
    std::error_code error;
  };
  static OpenedSocket open_socket(const SacnSenderSetup& setup);
  SacnSender(SacnSenderSetup setup, OpenedSocket opened);

  bool send_data_locked(UniverseId universe, std::span<const std::uint8_t> slots, std::uint8_t start_code,
                        std::optional<std::uint8_t> priority);
  void terminate_locked(UniverseId universe);
  void announce_locked();
  bool send_locked(std::span<const std::uint8_t> datagram, UniverseId universe);
  std::vector<UniverseId> universes_locked() const;

  const Cid cid_;
  const std::optional<Ipv4Address> destination_;
  const std::uint16_t port_;
  const SecondsClock clock_;
  const std::error_code setup_error_;

  mutable std::mutex mutex_;
  UdpSocket socket_;
  bool closed_ = false;
  SacnSource source_;
  std::uint8_t default_priority_;
  std::bitset<65536> active_;
  std::array<std::uint8_t, 65536> last_priority_{};  // of each universe's last data packet
  std::size_t active_count_ = 0;
  std::optional<double> last_announced_;
  std::uint64_t sent_ = 0;
  std::uint64_t failed_ = 0;
};

}  // namespace lumivane
