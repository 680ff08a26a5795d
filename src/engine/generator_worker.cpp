// SPDX-License-Identifier: Apache-2.0
#include "engine/generator_worker.h"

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

}  // namespace

void _ai_loop(GeneratorContext context, RunTicket ticket, std::uint64_t generation,
              std::shared_ptr<BroadcastArtNetSender> sender) {
  double t = 0.0;
  while (still_wanted(context, ticket, generation)) {
    // With the Net box unreadable there is no universe to send to: the pass sends and
    // stores nothing, and the pattern holds still until the box reads again.
    if (const auto start = context.settings.get_target_universe_id()) {
      const std::int64_t amount = context.output.ai_amount.load().value_or(1);
      const auto colours = palette_colours(context.output.ai_palette());
      const auto values =
          band_frame(colours, context.output.ai_width.load(), context.output.ai_fade.load(), t);
      t = next_phase(t, context.output.ai_speed.load(), colours.size());
      const DmxFrame frame(values);
      const std::lock_guard lock(context.send_mutex);
      if (!still_wanted(context, ticket, generation)) break;
      for (std::int64_t j = 0; sender && j < amount; ++j) {
        const auto universe = to_universe_id(*start + j);
        if (!universe) break;  // beyond 16 bits: nothing to wrap onto a stranger's universe
        sender->send_dmx(*universe, values);
        context.state.store_frame(*universe, frame);
      }
    }
    context.run.sleep_within(ticket, PASS_INTERVAL);
  }
}

}  // namespace lumivane
