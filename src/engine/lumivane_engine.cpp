// SPDX-License-Identifier: Apache-2.0
#include "engine/lumivane_engine.h"

#include <algorithm>
#include <vector>

#include "core/universe_address.h"
#include "engine/generator_worker.h"
#include "engine/link_forwarder.h"
#include "engine/output_sender.h"
#include "engine/receive_buffer_check.h"
#include "engine/recording_text.h"
#include "engine/sacn_output.h"
#include "network/broadcast_artnet_sender.h"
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
// How soon a recording whose disk refused is ended and its file saved.
constexpr auto RECORDING_CHECK_INTERVAL = 250ms;

// The universe a blackout or highlight sends to: a Port-Address, or an sACN universe.
std::optional<UniverseId> one_shot_universe(Protocol protocol, std::int64_t number) {
  if (protocol == Protocol::ArtNet) return to_port_address(number);
  if (sacn_universes_from(number, 1) == 0) return std::nullopt;
  return static_cast<UniverseId>(number);
}

}  // namespace

LumivaneEngine::LumivaneEngine(EngineHost& host, EngineOptions options)
    : host_(host),
      options_(std::move(options)),
      clock_(options_.clock),
      state_(clock_.reader()),
      link_resolver_(options_.resolve_link_target) {
  state_.set_own_cid(local_sacn_cid());
  // Both only notify or post: they run on whichever thread changed a frame.
  link_watch_ = state_.frame_changes().add_watch([this] { run_.nudge(); });
  display_watch_ = state_.frame_changes().add_watch([this] { host_.post([this] { host_.frames_changed(); }); });
}

bool LumivaneEngine::watch_frames_for_display(std::uint64_t seen) {
  return state_.frame_changes().changed_since_or_arm(display_watch_, seen);
}

LumivaneEngine::~LumivaneEngine() {
  run_.close();
  holder_.release();
  std::unique_ptr<RunReceiver> receiver;
  {
    const std::lock_guard lock(receiver_mutex_);
    stopped_through_ = latest_attempt_;
    receiver = std::move(receiver_);
  }
  receiver.reset();
  // After the receiver's thread has ended, so that the file holds all it read; and the
  // files being saved are whole on disk before the program ends.
  if (recording_) recording_->finish();
  for (const auto& saving : saving_) saving->finish();
  end_replay();
  network_replay_.reset();
  if (ai_sender_) ai_sender_->close();
  if (sacn_sender_) sacn_sender_->close();  // ends every universe it sent
  workers_.join_all();
}

PacketCallback LumivaneEngine::packet_callback() {
  return [this](const ReceivedPacket& packet) { on_packet_received(packet); };
}

void LumivaneEngine::on_packet_received(const ReceivedPacket& packet) {
  try {
    switch (state_.record_packet(packet)) {
      case DeviceNews::NewDevice:
        host_.log("New Device: " + format_ipv4(from_host_order(packet.source_ip)));
        break;
      case DeviceNews::TableFull:
        host_.log("Device List full at " + std::to_string(state_.device_table().max_devices()) +
                  " devices: further devices are not listed.");
        break;
      case DeviceNews::PortsFull:
        host_.log("Device List full at " + std::to_string(state_.device_table().max_ports()) +
                  " ports: further ports are not listed.");
        break;
      case DeviceNews::None:
        break;
    }
  } catch (const std::exception& error) {
    // Dropped (the lock is already released); only an allocation can fail here.
    options_.diagnostics(std::string("Packet Error: ") + error.what());
  }
}

bool LumivaneEngine::listening() const {
  const std::lock_guard lock(receiver_mutex_);
  return receiver_ != nullptr;
}

bool LumivaneEngine::start_app(const std::string& ip, Protocol protocol) {
  if (run_.is_running() || start_pending_ || run_.is_closing()) return false;
  start_pending_ = true;
  take_viewer_universes();  // for the start thread's first joins
  std::uint64_t attempt = 0;
  {
    const std::lock_guard lock(receiver_mutex_);
    attempt = ++latest_attempt_;
  }
  workers_.spawn("lv-start",
                 [this, attempt, ip, protocol] { _threaded_start_receiver(attempt, ip, protocol); });
  return true;
}

void LumivaneEngine::_threaded_start_receiver(std::uint64_t attempt, std::string ip, Protocol protocol) {
  host_.log("Starting " + std::string(protocol_text(protocol)) + " Monitor on " + ip + "...");
  try {
    state_.reset_run_counts();
    auto receiver = make_run_receiver(protocol, ip, packet_callback(), receiver_options());
    auto universes = viewed_universes();
    receiver->join_universes(universes);
    receiver->start();
    warn_of_a_small_receive_buffer(protocol);
    const std::lock_guard lock(receiver_mutex_);
    if (stopped_through_ >= attempt) {
      receiver->stop();  // a STOP came while this receiver was being built
    } else {
      receiver_ = std::move(receiver);
      joined_universes_ = std::move(universes);
    }
  } catch (const std::exception& error) {
    options_.diagnostics(std::string("Receiver Error: ") + error.what());
    host_.log(std::string("Receiver could not be started: ") + error.what());
  }
  // An sACN run's source is made here, off the window's thread, as its destination may be
  // a name to look up.
  std::shared_ptr<SacnSender> sacn;
  if (protocol == Protocol::sACN) sacn = open_run_sacn_output(ip);
  // After the receiver, so that the run's sender can send from its listening socket. Binding
  // takes no time worth showing the operator a switch to running earlier.
  host_.post([this, attempt, ip, protocol, sacn = std::move(sacn)] { _on_start_ui_update(attempt, ip, protocol, sacn); });
}

std::shared_ptr<SacnSender> LumivaneEngine::open_run_sacn_output(const std::string& ip) {
  const auto log = [this](const std::string& line) { host_.log(line); };
  const auto choice = read_sacn_route(output_settings_);
  if (const auto* message = std::get_if<std::string>(&choice)) {
    host_.log(*message + " The generator, blackout and highlight send nothing in this run.");
    return nullptr;
  }
  auto opened = open_sacn_output(ip, std::get<SacnOutputChoice>(choice), options_.sacn_output_port,
                                 options_.resolve_sacn_destination, log);
  if (!opened.sender) host_.log(opened.error + " The generator, blackout and highlight send nothing in this run.");
  return std::move(opened.sender);
}

// A stock system grants an unprivileged process a fraction of the buffer the receivers ask
// for, and datagrams are lost in bursts the operator cannot see: said once per START.
void LumivaneEngine::warn_of_a_small_receive_buffer(Protocol protocol) {
  const int asked = protocol == Protocol::ArtNet ? options_.receivers.artnet.receive_buffer_bytes
                                                 : options_.receivers.sacn.receive_buffer_bytes;
  if (const auto line = receive_buffer_warning(asked, granted_receive_buffer(asked))) host_.log(*line);
}

RunReceiverPorts LumivaneEngine::receiver_options() {
  // A listener that cannot be opened leaves a running monitor with no traffic: the
  // operator, who may never see standard output, reads why in the System Log.
  RunReceiverPorts ports = options_.receivers;
  const DiagnosticSink to_log = [this](const std::string& line) { host_.log(line); };
  ports.artnet.failures = to_log;
  ports.sacn.failures = to_log;
  ports.artnet.clock = clock_.reader();  // packets are stamped on the monitor's own clock
  ports.sacn.clock = clock_.reader();
  return ports;
}

void LumivaneEngine::_on_start_ui_update(std::uint64_t attempt, const std::string& ip, Protocol protocol,
                                         std::shared_ptr<SacnSender> sacn) {
  {
    const std::lock_guard lock(receiver_mutex_);
    if (stopped_through_ >= attempt) {  // STOP or close came first
      if (sacn) sacn->close();
      return;
    }
  }
  start_pending_ = false;
  const RunTicket ticket = run_.begin_run();
  host_.show_running(true);
  sacn_sender_ = std::move(sacn);
  if (protocol == Protocol::ArtNet) open_run_artnet_output(ip);
  state_.device_table().set_own_addresses(own_addresses());
  host_.post_after(FIRST_POLL_DELAY, [this, ticket] {
    if (!run_.is_current(ticket)) return;
    send_poll();
    poll_periodically(ticket);
  });
  host_.start_refresh_cycle();
  host_.post_after(VIEW_CHECK_INTERVAL, [this, ticket] { follow_viewed_universes(ticket); });
  start_link(ticket, host_.link_target());
  if (output_settings_.ai_mode.load()) start_ai(ticket);
}

// The Art-Net run's sender, from its listening socket when there is one.
void LumivaneEngine::open_run_artnet_output(const std::string& ip) {
  try {
    std::optional<UdpSocket> listener;
    {
      const std::lock_guard lock(receiver_mutex_);
      if (receiver_) listener = receiver_->share_artnet_listener();
    }
    ai_sender_ = open_output_sender(ip, options_.output_port, std::move(listener), options_.diagnostics,
                                    [this](const std::string& line) { host_.log(line); });
  } catch (const std::system_error& error) {
    // The monitor still receives and forwards; only the output tools have nothing to send with.
    options_.diagnostics("[ArtNet] Sender Error: " + error.code().message());
    host_.log("Art-Net output could not be opened on " + ip + ": " + error.code().message() +
              "; the generator, blackout and highlight send nothing in this run.");
  }
}

std::vector<UniverseId> LumivaneEngine::viewed_universes() const {
  std::vector<UniverseId> universes;
  if (!settings_.join_multicast.load()) return universes;
  const auto add = [&](std::int64_t universe) {
    if (universe >= FIRST_SACN_UNIVERSE && universe <= LAST_SACN_UNIVERSE) {
      universes.push_back(static_cast<UniverseId>(universe));
    }
  };
  if (const auto net = settings_.monitor_net.load()) {
    const std::int64_t first = std::max<std::int64_t>(*net - 1, 0) * 256;
    for (std::int64_t universe = first; universe < first + 256; ++universe) add(universe);
  }
  if (const auto target = settings_.get_target_universe_id()) add(*target);
  for (const HoldMark& held : holder_.board()->marks().universes) add(held.universe);
  {
    const std::lock_guard lock(viewer_mutex_);
    for (const UniverseId universe : viewer_universes_) add(universe);
  }
  universes.push_back(SACN_DISCOVERY_UNIVERSE);
  std::ranges::sort(universes);
  const auto [first, last] = std::ranges::unique(universes);
  universes.erase(first, last);
  return universes;
}

void LumivaneEngine::join_viewed_universes_locked() {
  if (!receiver_) return;
  auto universes = viewed_universes();
  if (universes == joined_universes_) return;
  receiver_->join_universes(universes);
  joined_universes_ = std::move(universes);
}

// UI thread: the host answers from the open windows.
void LumivaneEngine::take_viewer_universes() {
  auto universes = host_.viewer_universes();
  const std::lock_guard lock(viewer_mutex_);
  viewer_universes_ = std::move(universes);
}

GroupMembership LumivaneEngine::group_membership(UniverseId universe) const {
  if (universe < FIRST_SACN_UNIVERSE || universe > LAST_SACN_UNIVERSE || !run_.is_running()) return {};
  std::optional<MembershipReport> report;
  bool asked = false;
  {
    const std::lock_guard lock(receiver_mutex_);
    if (!receiver_) return {};
    report = receiver_->memberships();
    if (!report) return {};  // an Art-Net run joins no group
    asked = std::ranges::binary_search(joined_universes_, universe);
  }
  if (!settings_.join_multicast.load()) return {GroupJoin::Off, ""};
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

// UI thread, while the run lasts: follows Net, Sub-Net and universe changes, and the
// viewer windows.
void LumivaneEngine::follow_viewed_universes(RunTicket ticket) {
  if (!run_.is_current(ticket)) return;
  take_viewer_universes();
  {
    const std::lock_guard lock(receiver_mutex_);
    join_viewed_universes_locked();
  }
  host_.post_after(VIEW_CHECK_INTERVAL, [this, ticket] { follow_viewed_universes(ticket); });
}

std::optional<std::string> LumivaneEngine::hold(LevelSnapshot snapshot, std::uint8_t priority, const std::string& ip) {
  if (!run_.is_running()) return "press START first: a hold lasts while the monitor runs";
  if (snapshot.universes.empty()) return "the snapshot holds no levels";
  // The run's own sACN source when it sends to the groups, so that a universe both the
  // generator and the hold send keeps one sequence and discovery names every universe
  // this program sends; a source of the hold's own otherwise, under the same CID.
  std::shared_ptr<SacnSender> sender = sacn_output();
  if (!sender || !sender->multicast()) {
    try {
      sender = std::make_shared<SacnSender>(SacnSenderSetup{.interface_ip = ip,
                                                            .destination = std::nullopt,
                                                            .port = options_.sacn_output_port,
                                                            .cid = local_sacn_cid(),
                                                            .source_name = local_sacn_source_name(),
                                                            .priority = priority});
    } catch (const std::system_error& error) {
      return std::string("no sACN socket: ") + error.what();
    }
    if (sender->setup_error()) {
      host_.log("Hold: " + ip + " is not this machine's: sending from the system's default interface (" +
                sender->setup_error().message() + ")");
    }
  }
  const RunTicket ticket = run_.latest();
  holder_.start(workers_,
                {.sender = std::move(sender),
                 .sources_of =
                     [this](UniverseId universe) {
                       auto detail = state_.universe_detail(universe);
                       return detail ? std::move(detail->sources) : std::vector<SourceView>{};
                     },
                 .run_current = [this, ticket] { return run_.is_current(ticket); }},
                std::move(snapshot), priority);
  const std::lock_guard lock(receiver_mutex_);
  join_viewed_universes_locked();
  return std::nullopt;
}

void LumivaneEngine::release_hold() { holder_.release(); }

void LumivaneEngine::start_link(RunTicket ticket, LinkTarget target) {
  workers_.spawn("lv-link", [this, ticket, target = std::move(target)] {
    _binary_sender_loop({.run = run_,
                         .ticket = ticket,
                         .state = state_,
                         .target = target,
                         .diagnostics = options_.diagnostics,
                         .pass_lock = link_pass_mutex_,
                         .system_log = [this](const std::string& line) { host_.log(line); },
                         .resolver = &link_resolver_,
                         .change_watch = link_watch_});
  });
}

void LumivaneEngine::start_ai(RunTicket ticket) {
  const std::uint64_t generation = ++generator_generation_;
  GeneratorContext context{run_,
                           settings_,
                           output_settings_,
                           state_,
                           generator_generation_,
                           generator_send_mutex_,
                           [this](const std::string& line) { host_.log(line); }};
  workers_.spawn("lv-pattern", [context, ticket, generation, senders = run_senders()] {
    _ai_loop(context, ticket, generation, senders);
  });
}

bool LumivaneEngine::toggle_ai() {
  if (output_settings_.ai_mode.load()) {
    output_settings_.ai_mode.store(false);
    host_.log("RU Dovuro: STOPPING...");
    send_zero_frames_to_generator_universes();
    return false;  // the generator thread ends at its next look
  }
  output_settings_.ai_mode.store(true);
  host_.log("RU Dovuro: STARTED");
  if (run_.is_running()) start_ai(run_.latest());
  return true;
}

bool LumivaneEngine::toggle_fade() {
  const bool fade = !output_settings_.ai_fade.load();
  output_settings_.ai_fade.store(fade);
  return fade;
}

ToolSenders LumivaneEngine::run_senders() const { return {ai_sender_, sacn_sender_}; }

std::optional<OneShotContext> LumivaneEngine::one_shot_context(const std::string& ip, const std::string& command) {
  // A run speaks its own protocol; between runs the tools speak the one chosen now.
  const Protocol protocol = run_.is_running() ? (sacn_sender_ ? Protocol::sACN : Protocol::ArtNet)
                                              : settings_.protocol_mode.load();
  OneShotContext context{run_,
                         run_senders(),
                         ip,
                         options_.output_port,
                         [this](const std::string& line) { host_.log(line); },
                         options_.diagnostics,
                         protocol,
                         {},
                         options_.sacn_output_port,
                         options_.resolve_sacn_destination};
  if (context.protocol == Protocol::sACN) {
    const auto choice = read_sacn_output(output_settings_);
    if (const auto* message = std::get_if<std::string>(&choice)) {
      host_.log(command + ": " + *message);
      return std::nullopt;
    }
    context.sacn = std::get<SacnOutputChoice>(choice);
  }
  return context;
}

void LumivaneEngine::do_uni_blackout(int clicked_uni_idx, const std::string& ip) {
  const auto net = settings_.monitor_net.load();
  if (!net) {
    host_.log("Blackout: Net is not a number; nothing sent.");
    return;
  }
  const std::int64_t target_u = universe_number(*net, settings_.monitor_sub.load(), clicked_uni_idx);
  host_.log("Blackout: Sending ALL 0 to Universe " + std::to_string(target_u) + " (0.5s)...");
  auto context = one_shot_context(ip, "Blackout");
  if (!context) return;
  const auto universe = one_shot_universe(context->protocol, target_u);
  if (!universe) {
    host_.log("Blackout: Universe " + std::to_string(target_u) + " does not exist; nothing sent.");
    return;
  }
  workers_.spawn("lv-blackout", [context = std::move(*context), universe = *universe] {
    _send_one_shot_zero(context, universe);
  });
}

void LumivaneEngine::highlight(int start_ch, int stride, const std::string& ip) {
  const auto target = settings_.get_target_universe_id();
  if (!target) {
    host_.log("Highlight: Net is not a number; nothing sent.");
    return;
  }
  auto context = one_shot_context(ip, "Highlight");
  if (!context) return;
  const auto universe = one_shot_universe(context->protocol, *target);
  if (!universe) {
    host_.log("Highlight: Universe " + std::to_string(*target) + " does not exist; nothing sent.");
    return;
  }
  host_.log("Highlight: Flashing Ch " + std::to_string(start_ch) + " (3s)");
  workers_.spawn("lv-highlight",
                 [context = std::move(*context), ticket = run_.latest(), universe = *universe, start_ch,
                  stride] { _do_highlight(context, ticket, universe, start_ch, stride); });
}

void LumivaneEngine::stop_app() {
  run_.end_run();
  holder_.release();
  start_pending_ = false;
  std::unique_ptr<RunReceiver> receiver;
  {
    const std::lock_guard lock(receiver_mutex_);
    stopped_through_ = latest_attempt_;
    receiver = std::move(receiver_);
  }
  if (receiver) {
    receiver->stop();
    receiver.reset();
  }
  stop_recording();  // after the receiver's thread has ended, so that the file holds all it read
  end_replay();
  if (output_settings_.ai_mode.load()) send_zero_frames_to_generator_universes();
  if (ai_sender_) {
    ai_sender_->close();
    ai_sender_.reset();
  }
  if (sacn_sender_) {
    sacn_sender_->close();  // ends every universe the run's tools sent
    sacn_sender_.reset();
  }
  host_.show_running(false);
  host_.log("Stopped.");
}

// One all-zero frame to each of the generator's universes, and with sACN their termination.
// Taken under the generator's send lock after its mode or run has ended, so no pattern
// frame can follow them.
void LumivaneEngine::send_zero_frames_to_generator_universes() {
  const auto start = settings_.get_target_universe_id();
  if (!start) return;  // Net unreadable: no zero frames, the caller goes on
  const std::int64_t amount = output_settings_.ai_amount.load().value_or(1);
  const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
  const std::lock_guard lock(generator_send_mutex_);
  if (ai_sender_) {
    const std::int64_t driven = port_addresses_from(*start, amount);
    for (std::int64_t j = 0; j < driven; ++j) ai_sender_->send_dmx(static_cast<UniverseId>(*start + j), zeros);
  }
  if (sacn_sender_) {
    const std::int64_t driven = sacn_universes_from(*start, amount);
    const auto pass = read_sacn_pass(output_settings_);
    // With a priority out of range the generator sent nothing that needs zero frames.
    if (const auto* choice = std::get_if<SacnPassChoice>(&pass)) {
      for (std::int64_t j = 0; j < driven; ++j) {
        sacn_sender_->send_levels(static_cast<UniverseId>(*start + j), zeros, choice->priority);
      }
      if (choice->sync_address != 0) sacn_sender_->send_sync();
    }
    for (std::int64_t j = 0; j < driven; ++j) sacn_sender_->terminate(static_cast<UniverseId>(*start + j));
  }
}

std::optional<std::string> LumivaneEngine::replay_capture(const std::string& path) {
  if (run_.is_closing()) return std::string("the window is closing");
  if (run_.is_running() || start_pending_) stop_app();
  CapturePlayer::Setup setup;
  setup.path = path;
  setup.ports = {options_.receivers.artnet.port, options_.receivers.sacn.port};
  setup.deliver = [this](const CapturedDatagram& datagram) { replay_datagram(datagram); };
  setup.report = [this](const std::string& line) { host_.log("Replay: " + line); };
  setup.clock = options_.clock;
  // Paused until the monitor's clock follows the capture, so no datagram is stamped before.
  setup.play_at_once = false;
  auto opened = CapturePlayer::open(std::move(setup));
  if (auto* refusal = std::get_if<std::string>(&opened)) {
    host_.log("Replay: " + *refusal);
    return *refusal;
  }
  player_ = std::get<std::unique_ptr<CapturePlayer>>(std::move(opened));
  clock_.follow([player = player_.get()] { return player->capture_seconds(); });
  state_.reset_run_counts();
  const RunTicket ticket = run_.begin_run();
  host_.show_running(true);
  host_.log("Replaying " + path + " into the monitor...");
  player_->play();
  host_.start_refresh_cycle();
  start_link(ticket, host_.link_target());
  return std::nullopt;
}

void LumivaneEngine::replay_datagram(const CapturedDatagram& datagram) {
  const double now = clock_.now();
  const std::uint32_t source = datagram.endpoints.source_ip;
  if (datagram.endpoints.destination_port == options_.receivers.artnet.port) {
    on_packet_received(artnet_received_packet(datagram.payload, replay_frames_, source, now));
  } else {
    on_packet_received(sacn_received_packet(datagram.payload, replay_frames_, source, now));
  }
}

// The monitor's clock goes back to live time before the player it reads goes.
void LumivaneEngine::end_replay() {
  if (!player_) return;
  clock_.follow({});
  player_.reset();
}

std::optional<std::string> LumivaneEngine::send_capture(const std::string& path, const std::string& interface_address,
                                                        const std::string& destination, std::optional<double> speed) {
  stop_sending_capture();
  auto target = network_replay_target(interface_address, destination);
  std::optional<std::string> refusal;
  if (auto* why = std::get_if<std::string>(&target)) {
    refusal = *why;
  } else {
    auto started = NetworkReplay::start(path, std::get<NetworkReplayTarget>(target),
                                        {options_.receivers.artnet.port, options_.receivers.sacn.port},
                                        [this](const std::string& line) { host_.log("Network replay: " + line); });
    if (auto* why_not = std::get_if<std::string>(&started)) {
      refusal = *why_not;
    } else {
      network_replay_ = std::get<std::unique_ptr<NetworkReplay>>(std::move(started));
    }
  }
  if (refusal) {
    host_.log("Network replay: nothing sent: " + *refusal);
    return refusal;
  }
  CapturePlayer& player = network_replay_->player();
  player.set_fastest(!speed);
  if (speed) player.set_speed(*speed);
  host_.log("Network replay: sending " + path + " out of " + interface_address + " to " +
            (destination.empty() ? std::string("the captured destinations") : destination) + "...");
  return std::nullopt;
}

void LumivaneEngine::stop_sending_capture() {
  if (!network_replay_) return;
  network_replay_->stop();
  host_.log("Network replay: stopped; " + std::to_string(network_replay_->sent()) + " datagrams sent.");
  network_replay_.reset();
}

void LumivaneEngine::send_poll() { poll(true); }

void LumivaneEngine::poll(bool announce) {
  const std::lock_guard lock(receiver_mutex_);
  if (!receiver_ || !receiver_->offers_poll()) return;
  if (announce) host_.log("Sending ArtPoll...");
  receiver_->send_poll();
  state_.device_table().note_poll(state_.now());
}

// UI thread, while the run lasts: the polls after the first, without a log line each.
void LumivaneEngine::poll_periodically(RunTicket ticket) {
  host_.post_after(POLL_INTERVAL, [this, ticket] {
    if (!run_.is_current(ticket)) return;
    poll(false);
    poll_periodically(ticket);
  });
}

// The addresses this machine's own datagrams come from, host order.
std::vector<std::uint32_t> LumivaneEngine::own_addresses() {
  std::vector<std::uint32_t> addresses;
  for (const InterfaceAddress& entry : up_interface_ipv4_addresses()) {
    if (const auto address = parse_ipv4(entry.address)) addresses.push_back(host_order(*address));
  }
  return addresses;
}

std::optional<std::string> LumivaneEngine::start_recording(const std::string& path) {
  std::optional<std::string> refused;
  {
    const std::lock_guard lock(receiver_mutex_);
    if (recording_) {
      refused = "a recording is under way";
    } else if (!run_.is_running()) {
      refused = "the monitor is not running";
    } else if (player_) {
      refused = "a replay plays a capture already";
    } else if (!receiver_) {
      refused = "this run has no receiver";
    } else {
      auto started = RunRecording::start(path, {clock_.now(), options_.wall_clock()}, options_.recording_sync);
      if (auto* why = std::get_if<std::string>(&started)) {
        refused = std::move(*why);
      } else {
        recording_ = std::get<std::unique_ptr<RunRecording>>(std::move(started));
        receiver_->set_tap(recording_->tap());
      }
    }
  }
  if (refused) {
    const std::string line = recording_refused_text(*refused);
    host_.log(line);
    return line;
  }
  host_.log("Recording to " + path + "...");
  watch_recording(++recordings_started_);
  return std::nullopt;
}

bool LumivaneEngine::stop_recording() {
  if (!recording_) return false;
  {
    const std::lock_guard lock(receiver_mutex_);
    if (receiver_) receiver_->set_tap({});
  }
  RunRecording* recording = saving_.emplace_back(std::move(recording_)).get();
  const std::uint64_t stopped = ++recordings_stopped_;
  // The disk's flush and the rename can take seconds on a slow disk: the recording's own
  // thread does them, and what came of it is said back here.
  recording->finish_in_background([this, recording, stopped](const RecordingResult& result) {
    host_.post([this, recording, stopped, result] { recording_saved(recording, stopped, result); });
  });
  return true;
}

// UI thread: a stopped recording's file is saved, or could not be. Every outcome goes to the
// System Log; the one shown is the latest recording's, though an earlier one still being
// saved on a slow disk may come after it.
void LumivaneEngine::recording_saved(const RunRecording* recording, std::uint64_t stopped,
                                     const RecordingResult& result) {
  const auto saved = std::ranges::find_if(saving_, [&](const auto& r) { return r.get() == recording; });
  if (saved == saving_.end()) return;
  const std::string outcome = recording_outcome_text(result, recording->path());
  host_.log(outcome);
  if (stopped > outcome_shown_for_) {
    outcome_shown_for_ = stopped;
    recording_outcome_ = outcome;
  }
  saving_.erase(saved);  // its thread has said all and ends
}

std::optional<std::string> LumivaneEngine::recording_saving() const {
  // The latest stopped is the last of those being saved, unless it is saved already.
  if (saving_.empty() || outcome_shown_for_ == recordings_stopped_) return std::nullopt;
  return saving_.back()->path();
}

std::optional<RecordingProgress> LumivaneEngine::recording_progress() {
  if (!recording_) return std::nullopt;
  return recording_->progress(clock_.now());
}

// UI thread, while the recording lasts: a disk that refused ends it, so that its file is
// saved with what it holds and the operator learns why at once.
void LumivaneEngine::watch_recording(std::uint64_t number) {
  host_.post_after(RECORDING_CHECK_INTERVAL, [this, number] {
    if (!recording_ || recordings_started_ != number) return;
    if (recording_->progress(clock_.now()).status.failure) {
      stop_recording();
      return;
    }
    watch_recording(number);
  });
}

std::shared_ptr<BroadcastArtNetSender> LumivaneEngine::output_sender() const { return ai_sender_; }

std::shared_ptr<SacnSender> LumivaneEngine::sacn_output() const { return sacn_sender_; }

}  // namespace lumivane
