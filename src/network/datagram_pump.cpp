// SPDX-License-Identifier: Apache-2.0
#include "network/datagram_pump.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "network/socket_wait.h"

namespace lumivane {

namespace {

bool is_copy_for_another_socket(const ListenSocket& listen, Ipv4Address destination) {
  if (std::ranges::find(listen.broadcast_copies, destination) != listen.broadcast_copies.end()) return true;
  return listen.own_groups && is_multicast(destination) &&
         std::ranges::find(*listen.own_groups, destination) == listen.own_groups->end();
}

}  // namespace

DatagramPump::DatagramPump(std::vector<ListenSocket> sockets, SecondsClock clock,
                           DiagnosticSink packet_errors)
    : sockets_(std::move(sockets)),
      clock_(std::move(clock)),
      packet_errors_(std::move(packet_errors)),
      batch_(READ_BATCH, BUFFER_SIZE) {}

DatagramPump::~DatagramPump() = default;

void DatagramPump::wake() { wake_.raise(); }

void DatagramPump::stop() {
  running_.store(false, std::memory_order_release);
  wake();
}

void DatagramPump::post(SocketTask task) {
  {
    const std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  wake();
}

void DatagramPump::set_tap(DatagramTap tap) {
  post([this, tap = std::move(tap)](std::vector<ListenSocket>& sockets) mutable {
    // A socket bound to one address (unicast, a broadcast address or a group) receives
    // only datagrams sent there, so its address is theirs; only one bound to every address
    // needs the system to report each datagram's, which costs the receive thread a
    // control message per datagram: asked for while a recording wants it.
    if (tap) {
      for (std::size_t i = 0; i < sockets.size(); ++i) {
        if (notes(i).local.address == ANY_IPV4 && !sockets[i].socket.reports_packet_info())
          sockets[i].socket.enable_packet_info();
      }
    }
    tap_ = std::move(tap);
  });
}

DatagramPump::SocketNotes& DatagramPump::notes(std::size_t index) {
  // Tasks only ever add sockets, so a socket keeps its place and its notes.
  if (notes_.size() < sockets_.size()) notes_.resize(sockets_.size());
  auto& notes = notes_[index];
  if (!notes) notes = SocketNotes{sockets_[index].socket.local_endpoint()};
  return *notes;
}

void DatagramPump::run_tasks() {
  wake_.clear();
  std::vector<SocketTask> tasks;
  {
    const std::lock_guard lock(tasks_mutex_);
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task(sockets_);
}

bool DatagramPump::may_gather(const std::vector<ListenSocket>& sockets) {
  return std::ranges::all_of(sockets, [](const ListenSocket& listen) {
    return listen.socket.receive_buffer_bytes() >= GATHER_BUFFER_BYTES;
  });
}

void DatagramPump::run(const std::function<void(const Datagram&)>& take) {
  struct FunctionSink final : DatagramSink {
    explicit FunctionSink(const std::function<void(const Datagram&)>& take) : take_(take) {}
    void listening(Protocol, std::uint16_t) override {}
    void take(const Datagram& datagram) override { take_(datagram); }
    void not_taken(DropReason, std::uint64_t) override {}
    const std::function<void(const Datagram&)>& take_;
  } sink(take);
  run(sink);
}

void DatagramPump::run(DatagramSink& sink) {
  std::vector<SocketWait> waits;
  bool gathering_allowed = false;
  bool failed = false;
  while (running() && !failed) {
    if (waits.size() != sockets_.size() + 1) {  // a task added sockets
      waits.assign(1, readable_wait(wake_.native_handle()));
      for (const auto& listen : sockets_) waits.push_back(readable_wait(listen.socket.native_handle()));
      gathering_allowed = may_gather(sockets_);
    }
    const auto waited_from = std::chrono::steady_clock::now();
    std::error_code wait_error;
    if (wait_for_sockets(waits, WAIT_FOREVER, wait_error) < 0) {
      failed = wait_error != std::errc::interrupted;
      continue;
    }
    const auto waited = std::chrono::steady_clock::now() - waited_from;
    if (is_readable(waits[0]) && running()) run_tasks();
    ReceiveWake wake{waited, 0, false};
    for (std::size_t i = 1; i < waits.size() && running() && !failed; ++i) {
      if (has_failed(waits[i])) failed = true;
      if (is_readable(waits[i])) {
        const auto read = drain(i - 1, sink);
        failed = !read;
        wake.read += read.value_or(0);
        wake.left_some = wake.left_some || read.value_or(0) >= DRAIN_BATCH;
      }
    }
    const bool gather_now = gather_rule_.gather_after(wake);
    if (gathering_allowed && gather_now && running() && !failed) gather();
  }
  sockets_.clear();
}

void DatagramPump::gather() {
  // Waits on the wake alone, so stop() and posted tasks cut the wait short.
  wake_.wait_for(GatherRule::GATHER);
}

// Reads the datagrams queued on one socket, a batch per system call, so that a busy socket
// costs one wait per burst rather than one per datagram, but no more than DRAIN_BATCH: a
// socket flooded faster than the sink keeps up would otherwise never run dry, and the
// other sockets (the unicast address beside the broadcast ones) would never be read.
// Nothing when the socket failed, which ends run().
std::optional<std::size_t> DatagramPump::drain(std::size_t index, DatagramSink& sink) {
  ListenSocket& listen = sockets_[index];
  SocketNotes& socket_notes = notes(index);
  std::size_t read = 0;
  for (; read < DRAIN_BATCH && running(); read += batch_.size()) {
    const std::error_code error = listen.socket.try_receive_batch(batch_);
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::interrupted) return read;
    if (error) return std::nullopt;
    const double received_at = clock_();
    count_system_drops(socket_notes, sink);
    std::uint64_t other_interface = 0;
    std::uint64_t unicast_copies = 0;
    std::uint64_t socket_copies = 0;
    for (std::size_t i = 0; i < batch_.size() && running(); ++i) {
      const ReceivedDatagram& received = batch_.datagram(i);
      if (listen.only_interface && received.arrival_interface != listen.only_interface) {
        ++other_interface;
        continue;
      }
      if (listen.only_multicast && !is_multicast(received.destination)) {
        ++unicast_copies;
        continue;
      }
      if (is_copy_for_another_socket(listen, received.destination)) {
        ++socket_copies;
        continue;
      }
      const Ipv4Address destination =
          received.destination == ANY_IPV4 ? socket_notes.local.address : received.destination;
      const Datagram datagram{batch_.bytes(i),
                              {received.source, received.source_port},
                              {destination, socket_notes.local.port},
                              received_at,
                              received.arrival_interface,
                              received.truncated};
      if (tap_) {
        try {
          tap_(datagram);
        } catch (const std::exception& failure) {
          report_packet_error(failure.what());
        }
      }
      hand_over(sink, datagram);
    }
    if (other_interface > 0) sink.not_taken(DropReason::OtherInterface, other_interface);
    if (unicast_copies > 0) sink.not_taken(DropReason::UnicastCopy, unicast_copies);
    if (socket_copies > 0) sink.not_taken(DropReason::SocketCopy, socket_copies);
    if (batch_.size() < batch_.capacity()) return read + batch_.size();  // the queue ran dry
  }
  return read;
}

// The system's count of its drops rides on every datagram read since it was asked for
// (the fast path's SO_RXQ_OVFL): what rose since the last batch was lost meanwhile.
void DatagramPump::count_system_drops(SocketNotes& socket_notes, DatagramSink& sink) {
  for (std::size_t i = batch_.size(); i-- > 0;) {
    if (const auto count = batch_.datagram(i).system_drops) {
      const std::uint32_t rose = *count - socket_notes.system_drops;  // the count wraps at 2^32
      socket_notes.system_drops = *count;
      if (rose > 0) sink.not_taken(DropReason::ReceiveBufferFull, rose);
      return;
    }
  }
}

void DatagramPump::hand_over(DatagramSink& sink, const Datagram& datagram) {
  try {
    sink.take(datagram);
  } catch (const std::exception& error) {
    report_packet_error(error.what());
  } catch (...) {
    report_packet_error("unknown error");
  }
}

void DatagramPump::report_packet_error(const char* why) const {
  if (packet_errors_) packet_errors_(std::string("Packet Error: ") + why);
}

}  // namespace lumivane
