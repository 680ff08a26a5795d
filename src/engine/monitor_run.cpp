// SPDX-License-Identifier: Apache-2.0
#include "engine/monitor_run.h"

#include <algorithm>
#include <thread>

#include "engine/receive_buffer_check.h"
#include "network/net_interfaces.h"
#include "network/sacn_sender.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto FIRST_POLL_DELAY = 500ms;
// Art-Net 4 controllers poll every 2.5 to 3 s; the device table counts missed polls.
constexpr auto POLL_INTERVAL = 3000ms;
// How often a run looks whether the operator now views other universes, whose multicast
// groups it then joins: a Net change shows within a quarter of a second.
constexpr auto VIEW_CHECK_INTERVAL = 250ms;
// E1.31-2016 §6.2.7: data universes are 1 to 63999.
constexpr std::int64_t FIRST_SACN_UNIVERSE = 1;
constexpr std::int64_t LAST_SACN_UNIVERSE = 63999;

// The addresses this machine's own datagrams come from, host order.
std::vector<std::uint32_t> own_addresses() {
  std::vector<std::uint32_t> addresses;
  for (const InterfaceAddress& entry : up_interface_ipv4_addresses()) {
    if (const auto address = parse_ipv4(entry.address)) addresses.push_back(host_order(*address));
  }
  return addresses;
}

// A stock system grants an unprivileged process a fraction of the buffer the receivers ask
// for, and datagrams are lost in bursts the operator cannot see: said once per START.
void warn_of_a_small_receive_buffer(const EngineCore& core, Protocol protocol) {
  const auto& ports = core.options.receivers;
  const int asked = protocol == Protocol::ArtNet ? ports.artnet.receive_buffer_bytes : ports.sacn.receive_buffer_bytes;
  if (const auto line = receive_buffer_warning(asked, granted_receive_buffer(asked))) core.channel->log(*line);
}

// Stops `receiver` and waits for its receive thread to end here, with no lock held. A copy
// another thread took for one call (a viewer asking for its group) is given back first.
void end_receiver(std::shared_ptr<RunReceiver> receiver) {
  if (!receiver) return;
  receiver->stop();
  while (receiver.use_count() > 1) std::this_thread::sleep_for(1ms);
  receiver.reset();  // joins the receive thread
}

}  // namespace

MonitorRun::MonitorRun(std::shared_ptr<EngineCore> core, std::shared_ptr<const HoldBoard> held)
    : core_(std::move(core)),
      held_(std::move(held)),
      workers_([diagnostics = core_->options.diagnostics](const std::string& what) {
        diagnostics("Worker Error: " + what);
      }) {}

MonitorRun::~MonitorRun() {
  std::shared_ptr<RunReceiver> receiver;
  {
    const std::lock_guard lock(slot_->mutex);
    slot_->stopped_through = slot_->latest_attempt;
    receiver = std::move(slot_->receiver);
  }
  end_receiver(std::move(receiver));
  workers_.join_all();
}

bool MonitorRun::start(const WindowThread& window, const std::string& ip, Protocol protocol, OpenSacn open_sacn,
                       Started started) {
  RunControl& run = core_->run;
  if (run.is_running() || start_pending_ || run.is_closing()) return false;
  start_pending_ = true;
  take_viewer_universes(window);  // for the start thread's first joins
  std::uint64_t attempt = 0;
  {
    const std::lock_guard lock(slot_->mutex);
    attempt = ++slot_->latest_attempt;
  }
  auto arrived = [this, started = std::move(started)](const WindowThread& later, std::uint64_t number,
                                                      const StartedRun& run) { on_started(later, number, run, started); };
  workers_.spawn("lv-start", [builder = Builder{core_, slot_, held_, std::move(open_sacn), std::move(arrived)},
                              attempt, ip, protocol] { builder(attempt, ip, protocol); });
  return true;
}

void MonitorRun::Builder::operator()(std::uint64_t attempt, const std::string& ip, Protocol protocol) const {
  const auto& channel = core->channel;
  channel->log("Starting " + std::string(protocol_text(protocol)) + " Monitor on " + ip + "...");
  try {
    core->state.reset_run_counts();
    std::shared_ptr<RunReceiver> receiver =
        make_run_receiver(protocol, ip, make_intake_sink(core, core->begin_live_events()), receiver_ports(core));
    auto universes = viewed_universes(*core, *held, *slot);
    receiver->join_universes(universes);
    receiver->start();
    warn_of_a_small_receive_buffer(*core, protocol);
    {
      const std::lock_guard lock(slot->mutex);
      if (slot->stopped_through < attempt) {
        slot->receiver = std::move(receiver);  // the run's alone: STOP joins its thread
        slot->joined_universes = std::move(universes);
      }
    }
    end_receiver(std::move(receiver));  // a STOP came while this receiver was being built
  } catch (const std::exception& error) {
    core->options.diagnostics(std::string("Receiver Error: ") + error.what());
    channel->log(std::string("Receiver could not be started: ") + error.what());
  }
  // After the receiver, so that the run's sender can send from its listening socket. Binding
  // takes no time worth showing the operator a switch to running earlier.
  StartedRun run{.ticket = {}, .ip = ip, .protocol = protocol, .sacn = nullptr};
  if (protocol == Protocol::sACN) run.sacn = open_sacn(ip);
  // A task reaches the window's thread only while the engine lives, and with it the run.
  channel->post([run = std::move(run), attempt, arrived = arrived](const WindowThread& window) {
    arrived(window, attempt, run);
  });
}

RunReceiverPorts MonitorRun::receiver_ports(const std::shared_ptr<EngineCore>& core) {
  // A listener that cannot be opened leaves a running monitor with no traffic: the
  // operator, who may never see standard output, reads why in the System Log.
  RunReceiverPorts ports = core->options.receivers;
  const DiagnosticSink to_log = [channel = core->channel](const std::string& line) { channel->log(line); };
  ports.artnet.failures = to_log;
  ports.sacn.failures = to_log;
  // Packets are stamped on the monitor's own clock, which the core keeps as long as them.
  const SecondsClock clock = [core] { return core->clock.now(); };
  ports.artnet.clock = clock;
  ports.sacn.clock = clock;
  return ports;
}

void MonitorRun::on_started(const WindowThread& window, std::uint64_t attempt, const StartedRun& built,
                            const Started& started) {
  {
    const std::lock_guard lock(slot_->mutex);
    if (slot_->stopped_through >= attempt) {  // STOP or close came first
      if (built.sacn) built.sacn->close();
      return;
    }
  }
  start_pending_ = false;
  StartedRun run = built;
  run.ticket = core_->run.begin_run();
  core_->state.device_table().set_own_addresses(own_addresses());
  started(window, run);
  const RunTicket ticket = run.ticket;
  core_->channel->post_after(window, FIRST_POLL_DELAY, [this, ticket](const WindowThread& later) {
    if (!core_->run.is_current(ticket)) return;
    send_poll(later);
    poll_periodically(later, ticket);
  });
  core_->channel->post_after(window, VIEW_CHECK_INTERVAL,
                             [this, ticket](const WindowThread& later) { follow_viewed_universes(later, ticket); });
}

void MonitorRun::stop(const WindowThread&) {
  start_pending_ = false;
  std::shared_ptr<RunReceiver> receiver;
  {
    const std::lock_guard lock(slot_->mutex);
    slot_->stopped_through = slot_->latest_attempt;
    receiver = std::move(slot_->receiver);
  }
  // Stopped and joined here, with the mutex free: a viewer asking for its group's state
  // meanwhile answers at once.
  end_receiver(std::move(receiver));
}

std::shared_ptr<RunReceiver> MonitorRun::receiver() const {
  const std::lock_guard lock(slot_->mutex);
  return slot_->receiver;
}

std::vector<UniverseId> MonitorRun::viewed_universes() const { return viewed_universes(*core_, *held_, *slot_); }

std::vector<UniverseId> MonitorRun::viewed_universes(const EngineCore& core, const HoldBoard& held, Slot& slot) {
  std::vector<UniverseId> universes;
  const MonitorSettings& settings = core.settings;
  if (!settings.join_multicast.load()) return universes;
  const auto add = [&](std::int64_t universe) {
    if (universe >= FIRST_SACN_UNIVERSE && universe <= LAST_SACN_UNIVERSE) {
      universes.push_back(static_cast<UniverseId>(universe));
    }
  };
  if (const auto net = settings.monitor_net.load()) {
    const std::int64_t first = std::max<std::int64_t>(*net - 1, 0) * 256;
    for (std::int64_t universe = first; universe < first + 256; ++universe) add(universe);
  }
  if (const auto target = settings.get_target_universe_id()) add(*target);
  for (const HoldMark& mark : held.marks().universes) add(mark.universe);
  // A console sends the sync packets its data waits for to the sync address's group: without
  // it they arrive only by unicast, and the viewer would say none come.
  for (const UniverseId sync_address : core.state.named_sync_addresses()) add(sync_address);
  {
    const std::lock_guard lock(slot.mutex);
    for (const UniverseId universe : slot.viewer_universes) add(universe);
  }
  universes.push_back(SACN_DISCOVERY_UNIVERSE);
  std::ranges::sort(universes);
  const auto [first, last] = std::ranges::unique(universes);
  universes.erase(first, last);
  return universes;
}

void MonitorRun::follow_groups(const WindowThread&) {
  const auto receiver = this->receiver();
  if (!receiver) return;
  auto universes = viewed_universes();
  {
    const std::lock_guard lock(slot_->mutex);
    // A receiver replaced meanwhile (STOP, START) has its own joins.
    if (slot_->receiver != receiver || universes == slot_->joined_universes) return;
    slot_->joined_universes = universes;
  }
  receiver->join_universes(universes);
}

// The host answers from the open windows.
void MonitorRun::take_viewer_universes(const WindowThread& window) {
  auto universes = core_->channel->host(window).viewer_universes();
  const std::lock_guard lock(slot_->mutex);
  slot_->viewer_universes = std::move(universes);
}

GroupMembership MonitorRun::group_membership(UniverseId universe) const {
  if (universe < FIRST_SACN_UNIVERSE || universe > LAST_SACN_UNIVERSE || !core_->run.is_running()) return {};
  std::shared_ptr<RunReceiver> receiver;
  bool asked = false;
  {
    const std::lock_guard lock(slot_->mutex);
    receiver = slot_->receiver;
    asked = std::ranges::binary_search(slot_->joined_universes, universe);
  }
  if (!receiver) return {};
  const std::optional<MembershipReport> report = receiver->memberships();
  if (!report) return {};  // an Art-Net run joins no group
  if (!core_->settings.join_multicast.load()) return {GroupJoin::Off, ""};
  if (!asked) return {};
  if (std::ranges::binary_search(report->joined, universe)) return {GroupJoin::Joined, ""};
  const auto failed = std::ranges::find(report->failed, universe, &std::pair<UniverseId, std::error_code>::first);
  if (failed != report->failed.end()) {
    const std::error_code error = failed->second;
    return {GroupJoin::Failed,
            error == std::errc::no_such_device ? "no network interface carries multicast" : error.message()};
  }
  return {GroupJoin::Joining, ""};
}

// While the run lasts: follows Net, Sub-Net and universe changes, and the viewer windows.
void MonitorRun::follow_viewed_universes(const WindowThread& window, RunTicket ticket) {
  if (!core_->run.is_current(ticket)) return;
  take_viewer_universes(window);
  follow_groups(window);
  core_->channel->post_after(window, VIEW_CHECK_INTERVAL,
                             [this, ticket](const WindowThread& later) { follow_viewed_universes(later, ticket); });
}

// One ArtPoll through the run's receiver, logged when `announce`; the device table counts
// it for the ageing of nodes.
void MonitorRun::poll(const WindowThread&, bool announce) {
  const auto receiver = this->receiver();
  if (!receiver || !receiver->offers_poll()) return;
  if (announce) core_->channel->log("Sending ArtPoll...");
  receiver->send_poll();
  core_->state.device_table().note_poll(core_->state.now());
}

// While the run lasts: the polls after the first, without a log line each.
void MonitorRun::poll_periodically(const WindowThread& window, RunTicket ticket) {
  core_->channel->post_after(window, POLL_INTERVAL, [this, ticket](const WindowThread& later) {
    if (!core_->run.is_current(ticket)) return;
    poll(later, false);
    poll_periodically(later, ticket);
  });
}

}  // namespace lumivane
