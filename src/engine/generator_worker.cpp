// SPDX-License-Identifier: Apache-2.0
#include "engine/generator_worker.h"

#include <string>

#include "core/universe_address.h"
#include "engine/output_sender.h"
#include "engine/sacn_output.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto PASS_INTERVAL = 40ms;

bool still_wanted(const GeneratorContext& context, RunTicket ticket, std::uint64_t generation) {
  return context.run->is_current(ticket) && context.output->ai_mode.load() &&
         context.turn->generation.load() == generation;
}

// Tells the System Log when the universes asked for reach beyond the last Port-Address:
// once for each first universe and number driven, so typing a long Amount says it once.
class ShortfallReport {
 public:
  ShortfallReport(const std::function<void(const std::string&)>& log, std::string limit)
      : log_(log), limit_(std::move(limit)) {}

  void note(std::int64_t first, std::int64_t amount, std::int64_t driven) {
    if (driven >= amount) {
      said_ = false;
      return;
    }
    if (said_ && said_first_ == first && said_driven_ == driven) return;
    said_ = true;
    said_first_ = first;
    said_driven_ = driven;
    if (!log_) return;
    if (driven == 0) {
      log_("RU Dovuro: Universe " + std::to_string(first) + " does not exist; nothing sent.");
    } else {
      log_("RU Dovuro: driving " + std::to_string(driven) + " universes (" + std::to_string(first) + " to " +
           std::to_string(first + driven - 1) + "), not the " + std::to_string(amount) +
           " of Amount: " + limit_ + ".");
    }
  }

 private:
  const std::function<void(const std::string&)>& log_;
  const std::string limit_;
  bool said_ = false;
  std::int64_t said_first_ = 0;
  std::int64_t said_driven_ = 0;
};

// Says a message on the System Log once, until it is cleared.
class OnceReport {
 public:
  explicit OnceReport(const std::function<void(const std::string&)>& log) : log_(log) {}
  void say(const std::string& message) {
    if (said_ == message) return;
    said_ = message;
    if (log_) log_("RU Dovuro: " + message);
  }
  void clear() { said_.clear(); }

 private:
  const std::function<void(const std::string&)>& log_;
  std::string said_;
};

// The universes a pass drove, so that those the next pass leaves out are terminated.
struct DrivenRange {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

void terminate_left_out(SacnSender& sender, DrivenRange before, DrivenRange now) {
  for (std::int64_t universe = before.first; universe < before.first + before.count; ++universe) {
    if (universe < now.first || universe >= now.first + now.count) sender.terminate(static_cast<UniverseId>(universe));
  }
}

}  // namespace

void _ai_loop(GeneratorContext context, RunTicket ticket, std::uint64_t generation, ToolSenders senders) {
  double t = 0.0;
  const bool sacn = senders.sacn != nullptr;
  ShortfallReport shortfall(context.log, sacn ? "sACN universes end at 63999"
                                              : "Art-Net universes end at " + std::to_string(LAST_PORT_ADDRESS));
  OnceReport refusal(context.log);
  DrivenRange driven_before;
  while (still_wanted(context, ticket, generation)) {
    // With the Net box unreadable there is no universe to send to: the pass sends and
    // stores nothing, and the pattern holds still until the box reads again.
    if (const auto start = context.settings->get_target_universe_id()) {
      const std::int64_t amount = context.output->ai_amount.load().value_or(1);
      const std::int64_t driven = sacn ? sacn_universes_from(*start, amount) : port_addresses_from(*start, amount);
      shortfall.note(*start, amount, driven);
      std::optional<SacnPassChoice> choice;
      if (sacn) {
        const auto read = read_sacn_pass(*context.output);
        if (const auto* message = std::get_if<std::string>(&read)) {
          refusal.say(*message);
        } else {
          refusal.clear();
          choice = std::get<SacnPassChoice>(read);
        }
      }
      const auto colours = palette_colours(context.output->ai_palette());
      const auto values =
          band_frame(colours, context.output->ai_width.load(), context.output->ai_fade.load(), t);
      t = next_phase(t, context.output->ai_speed.load(), colours.size());
      const DmxFrame frame(values);
      const std::lock_guard lock(context.turn->send_mutex);
      if (!still_wanted(context, ticket, generation)) break;
      if (senders.artnet) {
        for (std::int64_t j = 0; j < driven; ++j) {
          const auto universe = static_cast<UniverseId>(*start + j);
          senders.artnet->send_dmx(universe, values);
          context.state->store_frame(universe, frame);
        }
      } else if (sacn && choice) {
        const DrivenRange now{*start, driven};
        terminate_left_out(*senders.sacn, driven_before, now);
        driven_before = now;
        senders.sacn->set_sync_address(choice->sync_address);
        for (std::int64_t j = 0; j < driven; ++j) {
          const auto universe = static_cast<UniverseId>(*start + j);
          senders.sacn->send_levels(universe, values, choice->priority);
          context.state->store_frame(universe, frame);
        }
        if (choice->sync_address != 0) senders.sacn->send_sync();
      }
    }
    context.run->sleep_within(ticket, PASS_INTERVAL);
  }
}

}  // namespace lumivane
