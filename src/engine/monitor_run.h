// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_core.h"
#include "engine/run_receiver.h"
#include "engine/snapshot_hold.h"
#include "engine/window_thread.h"
#include "engine/worker_threads.h"

namespace lumivane {

class SacnSender;

// What START's thread hands to the window's thread once the receiver listens.
struct StartedRun {
  RunTicket ticket;
  std::string ip;
  Protocol protocol = Protocol::ArtNet;
  std::shared_ptr<SacnSender> sacn;  // an sACN run's source for the tools, when it opened
};

// The run from START to STOP: its receiver, built on a thread of its own ("lv-start") that
// this part owns, the poll, and the multicast groups of the universes the operator views.
// The receiver is shared: calls to it (a poll, joins, a recording's tap) are made on a copy
// taken under the mutex, never under it, so no system call, join or file operation waits
// with the mutex held.
class MonitorRun {
 public:
  // `started` runs on the window's thread once a START's receiver listens; `open_sacn`
  // makes an sACN run's source on START's thread; `held` reads the held universes.
  using Started = std::function<void(const WindowThread&, const StartedRun&)>;
  using OpenSacn = std::function<std::shared_ptr<SacnSender>(const std::string& ip)>;
  MonitorRun(std::shared_ptr<EngineCore> core, std::shared_ptr<const HoldBoard> held);
  // Stops the receiver and joins START's threads; the run control must be closed first.
  ~MonitorRun();
  MonitorRun(const MonitorRun&) = delete;
  MonitorRun& operator=(const MonitorRun&) = delete;

  // START with the chosen address and protocol; false while a run is up or an accepted
  // START has not yet reached its user-interface part.
  bool start(const WindowThread& window, const std::string& ip, Protocol protocol, OpenSacn open_sacn,
             Started started);
  bool start_pending(const WindowThread&) const { return start_pending_; }
  // Ends the run and every START made so far, and stops and joins the receiver.
  void stop(const WindowThread& window);

  std::shared_ptr<RunReceiver> receiver() const;
  // The operator's and START's poll, logged; while a run is up, polls follow every 3 s.
  void send_poll(const WindowThread& window) { poll(window, true); }
  // The universes whose groups a run belongs to (see LumivaneEngine::viewed_universes).
  std::vector<UniverseId> viewed_universes() const;
  GroupMembership group_membership(UniverseId universe) const;
  // Joins the groups of what is viewed and held now, when they changed.
  void follow_groups(const WindowThread& window);
  std::size_t threads_alive() const { return workers_.alive(); }

 private:
  // The receiver and what START's threads and the window's share about it; the mutex
  // guards every member.
  struct Slot {
    std::mutex mutex;
    // Accepted STARTs are numbered; a STOP ends every attempt made so far, including one
    // whose thread has not yet stored its receiver.
    std::uint64_t latest_attempt = 0;
    std::uint64_t stopped_through = 0;
    std::shared_ptr<RunReceiver> receiver;
    std::vector<UniverseId> joined_universes;  // what the receiver was last told to join
    std::vector<UniverseId> viewer_universes;  // as the host last gave them
  };
  // START's thread: what it holds, each shared with this part or copied.
  struct Builder {
    std::shared_ptr<EngineCore> core;
    std::shared_ptr<Slot> slot;
    std::shared_ptr<const HoldBoard> held;
    OpenSacn open_sacn;
    // The run's part of the START on the window's thread: this thread posts it there and
    // never calls it itself.
    std::function<void(const WindowThread&, std::uint64_t attempt, const StartedRun&)> arrived;
    void operator()(std::uint64_t attempt, const std::string& ip, Protocol protocol) const;
  };
  static std::vector<UniverseId> viewed_universes(const EngineCore& core, const HoldBoard& held, Slot& slot);
  static RunReceiverPorts receiver_ports(const std::shared_ptr<EngineCore>& core);
  void on_started(const WindowThread& window, std::uint64_t attempt, const StartedRun& run, const Started& started);
  void poll(const WindowThread& window, bool announce);
  void poll_periodically(const WindowThread& window, RunTicket ticket);
  void follow_viewed_universes(const WindowThread& window, RunTicket ticket);
  void take_viewer_universes(const WindowThread& window);

  const std::shared_ptr<EngineCore> core_;
  const std::shared_ptr<const HoldBoard> held_;
  const std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
  bool start_pending_ = false;  // the window's thread only
  WorkerThreads workers_;       // START's threads
};

}  // namespace lumivane
