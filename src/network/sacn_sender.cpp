// SPDX-License-Identifier: Apache-2.0
#include "network/sacn_sender.h"

#include "platform/machine_identity.h"

namespace lumivane {

namespace {

// Sends E1.31 data, sync, discovery and stream-end packets for many universes over one socket. A
// public send takes the mutex and calls a method ending in _locked, which checks the input, has
// source_ build the next packet, encodes it and passes it to send_locked() for the target address
// and the counters. The _locked methods expect the mutex to be held already and must not take it
// again, since std::mutex is not recursive. The set of active universes links the parts: a data
// packet adds to it, discovery lists it, and termination empties it before close() releases the
// socket.
bool priority_valid(std::uint8_t priority) { return priority >= 1 && priority <= SACN_PRIORITY_MAX; }

}  // namespace

Cid local_sacn_cid() {
  // Kept in a named local because the span below only points into the string.
  const std::string identity = machine_identity();
  return sacn_source_cid({reinterpret_cast<const std::uint8_t*>(identity.data()), identity.size()});
}

std::string local_sacn_source_name() { return sacn_source_name(host_name()); }

// Only making the socket can throw here. Later failures are noted, the first one winning, and the
// socket is returned still usable.
SacnSender::OpenedSocket SacnSender::open_socket(const SacnSenderSetup& setup) {
  OpenedSocket opened;
  const auto keep_first = [&](std::error_code error) {
    if (error && !opened.error) opened.error = error;
  };
  // The program's own receiver on this machine is a member of the groups it watches: it
  // hears this source as any other receiver does.
  keep_first(opened.socket.set_multicast_loop(true));
  keep_first(opened.socket.set_multicast_ttl(setup.ttl));
  if (setup.interface_ip == "0.0.0.0") return opened;
  const auto local = parse_ipv4(setup.interface_ip);
  if (!local) {
    keep_first(std::make_error_code(std::errc::invalid_argument));
    return opened;
  }
  try {
    // Port 0 lets the system pick a free source port.
    opened.socket.bind({*local, 0});
  } catch (const std::system_error& error) {
    keep_first(error.code());  // left unbound: the system picks the source
    return opened;
  }
  // Binding fixes the source address; the interface that multicast leaves by is a separate option.
  keep_first(opened.socket.set_multicast_interface(*local));
  return opened;
}

// The setup is copied, not moved, into the first argument: the order in which arguments are
// evaluated is unspecified, and open_socket() must still find it intact.
SacnSender::SacnSender(SacnSenderSetup setup) : SacnSender(setup, open_socket(setup)) {}

// An out-of-range priority is replaced by the default without an error, so default_priority_ is
// within 1-200 from the start.
SacnSender::SacnSender(SacnSenderSetup setup, OpenedSocket opened)
    : cid_(setup.cid),
      destination_(setup.destination),
      port_(setup.port),
      clock_(std::move(setup.clock)),
      setup_error_(opened.error),
      socket_(std::move(opened.socket)),
      default_priority_(priority_valid(setup.priority) ? setup.priority : SACN_PRIORITY_DEFAULT) {
  source_.cid = setup.cid;
  source_.name = std::move(setup.source_name);
}

SacnSender::~SacnSender() { close(); }

bool SacnSender::send_levels(UniverseId universe, std::span<const std::uint8_t> levels,
                             std::optional<std::uint8_t> priority) {
  const std::lock_guard lock(mutex_);
  return send_data_locked(universe, levels, DMX_NULL_START_CODE, priority);
}

bool SacnSender::send_priorities(UniverseId universe, std::span<const std::uint8_t> priorities,
                                 std::optional<std::uint8_t> priority) {
  const std::lock_guard lock(mutex_);
  return send_data_locked(universe, priorities, DMX_PER_ADDRESS_PRIORITY_START_CODE, priority);
}

bool SacnSender::send_data_locked(UniverseId universe, std::span<const std::uint8_t> slots,
                                  std::uint8_t start_code, std::optional<std::uint8_t> priority) {
  if (closed_) return false;
  // source_ is shared by all universes, so its priority is set anew for each packet.
  source_.priority = priority.value_or(default_priority_);
  // Checked before a sequence number is taken, so a refused packet leaves no gap.
  if (!sacn_universe_valid(universe) || !priority_valid(source_.priority) || slots.size() > DMX_CHANNELS) {
    return false;
  }
  const auto datagram = encode_sacn_data(source_.next_data(universe, slots, start_code));
  if (!datagram) return false;
  last_priority_[universe] = source_.priority;
  const bool sent = send_locked(datagram->view(), universe);
  // Reached even when the system refused the datagram, so the universe is still announced and
  // later terminated.
  if (!active_.test(universe)) {
    active_.set(universe);
    // The first universe is announced at once; later ones wait for the next announcement,
    // or a growing range would flood the discovery group.
    if (++active_count_ == 1) last_announced_.reset();
  }
  // With the 10 s interval, a first universe sent at 100.0 is announced at once; a second one at
  // 100.1 is first listed by a send at 110.0 or later.
  if (!last_announced_ || clock_() - *last_announced_ >= SACN_DISCOVERY_INTERVAL_SECONDS) announce_locked();
  return sent;
}

bool SacnSender::send_sync() {
  const std::lock_guard lock(mutex_);
  if (closed_ || source_.sync_address == 0) return false;
  const auto datagram = encode_sacn_sync(source_.next_sync());
  return datagram && send_locked(datagram->view(), source_.sync_address);
}

void SacnSender::terminate(UniverseId universe) {
  const std::lock_guard lock(mutex_);
  terminate_locked(universe);
}

// One lock covers the whole list, so no other thread's packet falls between. A universe named
// twice is ended once.
void SacnSender::terminate(std::span<const UniverseId> universes) {
  const std::lock_guard lock(mutex_);
  for (const UniverseId universe : universes) terminate_locked(universe);
}

void SacnSender::terminate_all() {
  const std::lock_guard lock(mutex_);
  // universes_locked() returns a copy, so clearing bits inside the loop is harmless to it.
  for (const UniverseId universe : universes_locked()) terminate_locked(universe);
}

// The packets carry no levels: a receiver ignores them anyway (E1.31-2016 §6.2.6), and one
// that does not would otherwise take them for a new look.
void SacnSender::terminate_locked(UniverseId universe) {
  if (closed_ || !active_.test(universe)) return;
  active_.reset(universe);
  --active_count_;
  // At the priority the universe was last sent at, as the stream it ends.
  source_.priority = last_priority_[universe];
  for (int i = 0; i < SACN_TERMINATION_PACKETS; ++i) {
    // Built anew on each pass so that each packet takes its own sequence number; receivers may
    // discard a repeated one.
    const auto datagram =
        encode_sacn_data(source_.next_data(universe, {}, DMX_NULL_START_CODE, SACN_OPTION_STREAM_TERMINATED));
    if (datagram) send_locked(datagram->view(), universe);
  }
}

void SacnSender::announce_if_due() {
  const std::lock_guard lock(mutex_);
  if (closed_ || active_count_ == 0) return;
  if (!last_announced_ || clock_() - *last_announced_ >= SACN_DISCOVERY_INTERVAL_SECONDS) announce_locked();
}

void SacnSender::announce_locked() {
  // Stamped before sending, so a failed announcement waits a full interval instead of being
  // retried with every packet.
  last_announced_ = clock_();
  const auto universes = universes_locked();
  const auto pages = sacn_discovery_pages(universes);
  // Both callers guarantee at least one active universe. At E1.31's 512 universes to a page, even
  // 63999 need 125 pages, which fits the byte.
  const auto last_page = static_cast<std::uint8_t>(pages.size() - 1);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const auto datagram = encode_sacn_discovery({.cid = cid_,
                                                 .source_name = source_.name,
                                                 .page = static_cast<std::uint8_t>(page),
                                                 .last_page = last_page,
                                                 .universes = pages[page]});
    if (datagram) send_locked(datagram->view(), SACN_DISCOVERY_UNIVERSE);
  }
}

// Universe 300 is 1 * 256 + 44, so without a fixed destination it goes to 239.255.1.44. The
// counters take in sync, discovery and termination packets too.
bool SacnSender::send_locked(std::span<const std::uint8_t> datagram, UniverseId universe) {
  const Ipv4Endpoint target{destination_.value_or(from_host_order(sacn_multicast_group(universe))), port_};
  // send_to() answers with an error code, so a true value here means failure.
  if (socket_.send_to(datagram, target)) {
    ++failed_;
    return false;
  }
  ++sent_;
  return true;
}

bool SacnSender::set_sync_address(UniverseId sync_address) {
  if (sync_address != 0 && !sacn_universe_valid(sync_address)) return false;
  const std::lock_guard lock(mutex_);
  source_.sync_address = sync_address;
  return true;
}

bool SacnSender::set_priority(std::uint8_t priority) {
  if (!priority_valid(priority)) return false;
  const std::lock_guard lock(mutex_);
  default_priority_ = priority;
  return true;
}

void SacnSender::close() {
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  // Must come before closed_ is set, because terminate_locked() does nothing once it is.
  for (const UniverseId universe : universes_locked()) terminate_locked(universe);
  closed_ = true;
  [[maybe_unused]] const std::error_code ignored = socket_.close();
}

std::vector<UniverseId> SacnSender::universes() const {
  const std::lock_guard lock(mutex_);
  return universes_locked();
}

std::vector<UniverseId> SacnSender::universes_locked() const {
  std::vector<UniverseId> universes;
  universes.reserve(active_count_);
  // Scanning upwards by number is what makes the result ascending.
  for (std::size_t universe = SACN_UNIVERSE_FIRST; universe <= SACN_UNIVERSE_LAST; ++universe) {
    if (active_.test(universe)) universes.push_back(static_cast<UniverseId>(universe));
  }
  return universes;
}

std::uint64_t SacnSender::sent() const {
  const std::lock_guard lock(mutex_);
  return sent_;
}

std::uint64_t SacnSender::failed() const {
  const std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace lumivane
