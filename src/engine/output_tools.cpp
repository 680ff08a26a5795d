// SPDX-License-Identifier: Apache-2.0
#include "engine/output_tools.h"

#include <vector>

#include "core/universe_address.h"
#include "engine/sacn_output.h"
#include "network/broadcast_artnet_sender.h"
#include "network/sacn_sender.h"

namespace lumivane {

namespace {

// The universe a blackout or highlight sends to: a Port-Address, or an sACN universe.
std::optional<UniverseId> one_shot_universe(Protocol protocol, std::int64_t number) {
  if (protocol == Protocol::ArtNet) return to_port_address(number);
  if (sacn_universes_from(number, 1) == 0) return std::nullopt;
  return static_cast<UniverseId>(number);
}

}  // namespace

OutputTools::OutputTools(std::shared_ptr<EngineCore> core)
    : core_(std::move(core)),
      workers_([diagnostics = core_->options.diagnostics](const std::string& what) {
        diagnostics("Worker Error: " + what);
      }) {}

OutputTools::~OutputTools() {
  senders_.close();  // the sACN source ends every universe it sent
  workers_.join_all();
}

std::shared_ptr<SacnSender> OutputTools::open_run_sacn_output(const EngineCore& core, const std::string& ip) {
  const auto& channel = core.channel;
  const auto choice = read_sacn_route(core.output_settings);
  if (const auto* message = std::get_if<std::string>(&choice)) {
    channel->log(*message + " The generator, blackout and highlight send nothing in this run.");
    return nullptr;
  }
  auto opened = open_sacn_output(ip, std::get<SacnOutputChoice>(choice), core.options.sacn_output_port,
                                 core.options.resolve_sacn_destination,
                                 [channel](const std::string& line) { channel->log(line); });
  if (!opened.sender) channel->log(opened.error + " The generator, blackout and highlight send nothing in this run.");
  return std::move(opened.sender);
}

void OutputTools::open_run_senders(const WindowThread&, const std::string& ip, Protocol protocol,
                                   std::shared_ptr<SacnSender> sacn, const std::shared_ptr<RunReceiver>& receiver) {
  senders_.sacn = std::move(sacn);
  if (protocol == Protocol::ArtNet) {
    const auto& channel = core_->channel;
    try {
      std::optional<UdpSocket> listener;
      if (receiver) listener = receiver->share_artnet_listener();
      senders_.artnet = open_output_sender(ip, core_->options.output_port, std::move(listener),
                                           core_->options.diagnostics,
                                           [channel](const std::string& line) { channel->log(line); });
    } catch (const std::system_error& error) {
      // The monitor still receives and forwards; only the output tools have nothing to send with.
      core_->options.diagnostics("[ArtNet] Sender Error: " + error.code().message());
      channel->log("Art-Net output could not be opened on " + ip + ": " + error.code().message() +
                   "; the generator, blackout and highlight send nothing in this run.");
    }
  }
}

void OutputTools::start_generator_if_on(const WindowThread&, RunTicket ticket) {
  if (core_->output_settings.ai_mode.load()) start_generator(ticket);
}

void OutputTools::end_run(const WindowThread&) {
  if (core_->output_settings.ai_mode.load()) send_zero_frames_to_generator_universes();
  senders_.close();  // the sACN source ends every universe the run's tools sent
  senders_ = {};
}

void OutputTools::start_generator(RunTicket ticket) {
  const std::uint64_t generation = ++turn_->generation;
  GeneratorContext context{.run = std::shared_ptr<RunControl>(core_, &core_->run),
                           .settings = std::shared_ptr<const MonitorSettings>(core_, &core_->settings),
                           .output = std::shared_ptr<const OutputSettings>(core_, &core_->output_settings),
                           .state = std::shared_ptr<MonitorState>(core_, &core_->state),
                           .turn = turn_,
                           .log = [channel = core_->channel](const std::string& line) { channel->log(line); }};
  workers_.spawn("lv-pattern", [context = std::move(context), ticket, generation, senders = senders_] {
    _ai_loop(context, ticket, generation, senders);
  });
}

bool OutputTools::toggle_generator(const WindowThread&) {
  OutputSettings& output = core_->output_settings;
  if (output.ai_mode.load()) {
    output.ai_mode.store(false);
    core_->channel->log("RU Dovuro: STOPPING...");
    send_zero_frames_to_generator_universes();
    return false;  // the generator thread ends at its next look
  }
  output.ai_mode.store(true);
  core_->channel->log("RU Dovuro: STARTED");
  if (core_->run.is_running()) start_generator(core_->run.latest());
  return true;
}

bool OutputTools::toggle_fade(const WindowThread&) {
  const bool fade = !core_->output_settings.ai_fade.load();
  core_->output_settings.ai_fade.store(fade);
  return fade;
}

// One all-zero frame to each of the generator's universes, and with sACN their termination.
// Taken under the generator's send lock after its mode or run has ended, so no pattern
// frame can follow them.
void OutputTools::send_zero_frames_to_generator_universes() {
  const auto start = core_->settings.get_target_universe_id();
  if (!start) return;  // Net unreadable: no zero frames, the caller goes on
  const std::int64_t amount = core_->output_settings.ai_amount.load().value_or(1);
  const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
  const std::lock_guard lock(turn_->send_mutex);
  if (senders_.artnet) {
    const std::int64_t driven = port_addresses_from(*start, amount);
    for (std::int64_t j = 0; j < driven; ++j) senders_.artnet->send_dmx(static_cast<UniverseId>(*start + j), zeros);
  }
  if (const auto& sacn = senders_.sacn) {
    const std::int64_t driven = sacn_universes_from(*start, amount);
    const auto pass = read_sacn_pass(core_->output_settings);
    // With a priority out of range the generator sent nothing that needs zero frames.
    if (const auto* choice = std::get_if<SacnPassChoice>(&pass)) {
      for (std::int64_t j = 0; j < driven; ++j) {
        sacn->send_levels(static_cast<UniverseId>(*start + j), zeros, choice->priority);
      }
      if (choice->sync_address != 0) sacn->send_sync();
    }
    for (std::int64_t j = 0; j < driven; ++j) sacn->terminate(static_cast<UniverseId>(*start + j));
  }
}

std::optional<OneShotContext> OutputTools::one_shot_context(const std::string& ip, const std::string& command) {
  // A run speaks its own protocol; between runs the tools speak the one chosen now.
  const Protocol protocol = core_->run.is_running() ? (senders_.sacn ? Protocol::sACN : Protocol::ArtNet)
                                                    : core_->settings.protocol_mode.load();
  const auto& channel = core_->channel;
  OneShotContext context{std::shared_ptr<RunControl>(core_, &core_->run),
                         senders_,
                         ip,
                         core_->options.output_port,
                         [channel](const std::string& line) { channel->log(line); },
                         core_->options.diagnostics,
                         protocol,
                         {},
                         core_->options.sacn_output_port,
                         core_->options.resolve_sacn_destination};
  if (context.protocol == Protocol::sACN) {
    const auto choice = read_sacn_output(core_->output_settings);
    if (const auto* message = std::get_if<std::string>(&choice)) {
      channel->log(command + ": " + *message);
      return std::nullopt;
    }
    context.sacn = std::get<SacnOutputChoice>(choice);
  }
  return context;
}

void OutputTools::blackout(const WindowThread&, int clicked_uni_idx, const std::string& ip) {
  const auto& channel = core_->channel;
  const auto net = core_->settings.monitor_net.load();
  if (!net) {
    channel->log("Blackout: Net is not a number; nothing sent.");
    return;
  }
  const std::int64_t target_u = universe_number(*net, core_->settings.monitor_sub.load(), clicked_uni_idx);
  channel->log("Blackout: Sending ALL 0 to Universe " + std::to_string(target_u) + " (0.5s)...");
  auto context = one_shot_context(ip, "Blackout");
  if (!context) return;
  const auto universe = one_shot_universe(context->protocol, target_u);
  if (!universe) {
    channel->log("Blackout: Universe " + std::to_string(target_u) + " does not exist; nothing sent.");
    return;
  }
  workers_.spawn("lv-blackout", [context = std::move(*context), universe = *universe] {
    _send_one_shot_zero(context, universe);
  });
}

void OutputTools::highlight(const WindowThread&, int start_ch, int stride, const std::string& ip) {
  const auto& channel = core_->channel;
  const auto target = core_->settings.get_target_universe_id();
  if (!target) {
    channel->log("Highlight: Net is not a number; nothing sent.");
    return;
  }
  auto context = one_shot_context(ip, "Highlight");
  if (!context) return;
  const auto universe = one_shot_universe(context->protocol, *target);
  if (!universe) {
    channel->log("Highlight: Universe " + std::to_string(*target) + " does not exist; nothing sent.");
    return;
  }
  channel->log("Highlight: Flashing Ch " + std::to_string(start_ch) + " (3s)");
  workers_.spawn("lv-highlight",
                 [context = std::move(*context), ticket = core_->run.latest(), universe = *universe, start_ch,
                  stride] { _do_highlight(context, ticket, universe, start_ch, stride); });
}

}  // namespace lumivane
