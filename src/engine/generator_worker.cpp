// SPDX-License-Identifier: Apache-2.0
#include "engine/generator_worker.h"

#include <string>

#include "core/universe_address.h"
#include "network/broadcast_artnet_sender.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto PASS_INTERVAL = 40ms;

bool still_wanted(const GeneratorContext& context, RunTicket ticket, std::uint64_t generation) {
  return context.run.is_current(ticket) && context.output.ai_mode.load() &&
         context.generation.load() == generation;
}

// Tells the System Log when the universes asked for reach beyond the last Port-Address:
// once for each first universe and number driven, so typing a long Amount says it once.
class ShortfallReport {
 public:
  explicit ShortfallReport(const std::function<void(const std::string&)>& log) : log_(log) {}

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
           " of Amount: Art-Net universes end at " + std::to_string(LAST_PORT_ADDRESS) + ".");
    }
  }

 private:
  const std::function<void(const std::string&)>& log_;
  bool said_ = false;
  std::int64_t said_first_ = 0;
  std::int64_t said_driven_ = 0;
};

}  // namespace

void _ai_loop(GeneratorContext context, RunTicket ticket, std::uint64_t generation,
              std::shared_ptr<BroadcastArtNetSender> sender) {
  double t = 0.0;
  ShortfallReport shortfall(context.log);
  while (still_wanted(context, ticket, generation)) {
    // With the Net box unreadable there is no universe to send to: the pass sends and
    // stores nothing, and the pattern holds still until the box reads again.
    if (const auto start = context.settings.get_target_universe_id()) {
      const std::int64_t amount = context.output.ai_amount.load().value_or(1);
      const std::int64_t driven = port_addresses_from(*start, amount);
      shortfall.note(*start, amount, driven);
      const auto colours = palette_colours(context.output.ai_palette());
      const auto values =
          band_frame(colours, context.output.ai_width.load(), context.output.ai_fade.load(), t);
      t = next_phase(t, context.output.ai_speed.load(), colours.size());
      const DmxFrame frame(values);
      const std::lock_guard lock(context.send_mutex);
      if (!still_wanted(context, ticket, generation)) break;
      for (std::int64_t j = 0; sender && j < driven; ++j) {
        const auto universe = static_cast<UniverseId>(*start + j);
        sender->send_dmx(universe, values);
        context.state.store_frame(universe, frame);
      }
    }
    context.run.sleep_within(ticket, PASS_INTERVAL);
  }
}

}  // namespace lumivane
