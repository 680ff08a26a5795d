// SPDX-License-Identifier: Apache-2.0
#include "network/datagram_pump.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>
#include <system_error>

namespace lumivane {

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
    if (tap) {
      for (std::size_t i = 0; i < sockets.size(); ++i) learn_destination(sockets[i], i);
    }
    tap_ = std::move(tap);
  });
}

// A socket bound to one address (unicast, a broadcast address or a group) receives only
// datagrams sent there, so its address is theirs; only one bound to every address needs
// the system to report each datagram's, which costs the receive thread a control
// message per datagram.
const Ipv4Endpoint& DatagramPump::learn_destination(ListenSocket& listen, std::size_t index) {
  // Tasks only ever add sockets, so a socket keeps its place and its address.
  if (local_endpoints_.size() <= index) local_endpoints_.resize(sockets_.size());
  auto& local = local_endpoints_[index];
  if (!local) {
    local = listen.socket.local_endpoint();
    if (local->address == Ipv4Address{} && !listen.socket.reports_packet_info()) listen.socket.enable_packet_info();
  }
  return *local;
}

void DatagramPump::show_tap(ListenSocket& listen, const ReceivedDatagram& datagram, std::size_t index,
                            double received_at) {
  // A socket added after the tap was set (a multicast group joined later) learns now;
  // until then its own address stands in.
  const Ipv4Endpoint& local = learn_destination(listen, static_cast<std::size_t>(&listen - sockets_.data()));
  const Ipv4Address destination = datagram.destination == Ipv4Address{} ? local.address : datagram.destination;
  try {
    tap_({batch_.bytes(index), {datagram.source, datagram.source_port}, {destination, local.port}, received_at});
  } catch (const std::exception& error) {
    report_packet_error(error.what());
  }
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

void DatagramPump::run(const Handler& handler) {
  std::vector<pollfd> waits;
  bool gathering_allowed = false;
  bool failed = false;
  while (running() && !failed) {
    if (waits.size() != sockets_.size() + 1) {  // a task added sockets
      waits.assign(1, {wake_.native_handle(), POLLIN, 0});
      for (const auto& listen : sockets_) waits.push_back({listen.socket.native_handle(), POLLIN, 0});
      gathering_allowed = may_gather(sockets_);
    }
    const auto waited_from = std::chrono::steady_clock::now();
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      failed = errno != EINTR;
      continue;
    }
    const auto waited = std::chrono::steady_clock::now() - waited_from;
    if ((waits[0].revents & POLLIN) && running()) run_tasks();
    ReceiveWake wake{waited, 0, false};
    for (std::size_t i = 1; i < waits.size() && running() && !failed; ++i) {
      if (waits[i].revents & (POLLERR | POLLNVAL)) failed = true;
      if (waits[i].revents & POLLIN) {
        const auto read = drain(sockets_[i - 1], handler);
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
// socket flooded faster than the handler keeps up would otherwise never run dry, and the
// other sockets (the unicast address beside the broadcast ones) would never be read.
// Nothing when the socket failed, which ends run().
std::optional<std::size_t> DatagramPump::drain(ListenSocket& listen, const Handler& handler) {
  std::size_t read = 0;
  for (; read < DRAIN_BATCH && running(); read += batch_.size()) {
    const std::error_code error = listen.socket.try_receive_batch(batch_);
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::interrupted) return read;
    if (error) return std::nullopt;
    const double received_at = clock_();
    for (std::size_t i = 0; i < batch_.size() && running(); ++i) {
      const ReceivedDatagram& datagram = batch_.datagram(i);
      if (listen.only_interface && datagram.arrival_interface != listen.only_interface) continue;
      if (listen.only_multicast && !is_multicast(datagram.destination)) continue;
      if (tap_) show_tap(listen, datagram, i, received_at);
      hand_over(handler, i, datagram.source, received_at);
    }
    if (batch_.size() < batch_.capacity()) return read + batch_.size();  // the queue ran dry
  }
  return read;
}

void DatagramPump::hand_over(const Handler& handler, std::size_t index, Ipv4Address source,
                             double received_at) {
  try {
    handler(batch_.bytes(index), source, received_at);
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
