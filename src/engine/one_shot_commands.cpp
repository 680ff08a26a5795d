// SPDX-License-Identifier: Apache-2.0
#include "engine/one_shot_commands.h"

#include <chrono>
#include <optional>
#include <vector>

#include "engine/output_sender.h"
#include "engine/sacn_output.h"
#include "output/flash_frames.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto BLACKOUT_LENGTH = 500ms;
constexpr auto BLACKOUT_INTERVAL = 40ms;
constexpr auto FLASH_LENGTH = 3000ms;
constexpr auto FLASH_INTERVAL = 100ms;
constexpr auto CLOSING_INTERVAL = 50ms;
constexpr int CLOSING_FRAMES = 3;

// The run's sender, or a short-lived one for the chosen address and protocol; nothing when
// that cannot be made. The short-lived one is closed when the holder goes, which ends its
// sACN universes.
class CommandSender {
 public:
  explicit CommandSender(const OneShotContext& context) : context_(context), senders_(context.run_senders) {
    if (senders_) return;
    owned_ = true;
    if (context.protocol == Protocol::sACN) {
      auto opened = open_sacn_output(context.ip, context.sacn, context.sacn_port, context.lookup, context.log);
      if (!opened.sender) context.log(opened.error);
      senders_.sacn = std::move(opened.sender);
      return;
    }
    try {
      senders_.artnet =
          open_output_sender(context.ip, context.output_port, std::nullopt, context.diagnostics, context.log);
    } catch (const std::system_error& error) {
      // The command ends without sending; the operator learns why.
      context.log("Art-Net output could not be opened on " + context.ip + ": " + error.code().message() +
                  "; nothing was sent.");
    }
  }
  ~CommandSender() {
    if (owned_) senders_.close();
  }
  CommandSender(const CommandSender&) = delete;
  CommandSender& operator=(const CommandSender&) = delete;

  explicit operator bool() const { return static_cast<bool>(senders_); }

  // One frame of levels, after the per-address priorities when there are some (sACN only),
  // then the synchronisation packet when one is asked for.
  void send(UniverseId universe, std::span<const std::uint8_t> levels,
            std::span<const std::uint8_t> priorities = {}) const {
    if (senders_.artnet) senders_.artnet->send_dmx(universe, levels);
    if (!senders_.sacn) return;
    senders_.sacn->set_sync_address(context_.sacn.sync_address);
    if (!priorities.empty()) senders_.sacn->send_priorities(universe, priorities, context_.sacn.priority);
    senders_.sacn->send_levels(universe, levels, context_.sacn.priority);
    if (context_.sacn.sync_address != 0) senders_.sacn->send_sync();
  }
  void end(UniverseId universe) const {
    if (senders_.sacn) senders_.sacn->terminate(universe);
  }
  bool sacn() const { return senders_.sacn != nullptr; }

 private:
  const OneShotContext& context_;
  ToolSenders senders_;
  bool owned_ = false;
};

using Clock = std::chrono::steady_clock;

// The pixel's channels (those the flash lights) at `priority`, every other channel 0: not
// driven by this source.
std::vector<std::uint8_t> flash_priorities(std::span<const std::uint8_t> flash, std::uint8_t priority) {
  std::vector<std::uint8_t> priorities(flash.size(), 0);
  for (std::size_t i = 0; i < flash.size(); ++i) {
    if (flash[i] != 0) priorities[i] = priority;
  }
  return priorities;
}

}  // namespace

void _send_one_shot_zero(const OneShotContext& context, UniverseId universe) {
  {
    const CommandSender sender(context);
    if (!sender) return;
    const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
    const auto started = Clock::now();
    while (Clock::now() - started < BLACKOUT_LENGTH) {
      sender.send(universe, zeros);
      if (!context.run->sleep_unless_closing(BLACKOUT_INTERVAL)) return;
    }
    sender.end(universe);
  }
  context.log("Blackout: Done.");
}

void _do_highlight(const OneShotContext& context, RunTicket ticket, UniverseId universe, int start_ch,
                   int stride) {
  const CommandSender sender(context);
  if (!sender) return;
  const auto flash = flash_frame(start_ch, stride);
  std::vector<std::uint8_t> priorities;
  if (sender.sacn()) priorities = flash_priorities(flash, context.sacn.priority);
  const auto started = Clock::now();
  // STOP ends the flash without closing frames; the run's sACN source ends the universe then.
  while (Clock::now() - started < FLASH_LENGTH) {
    if (!context.run->is_current(ticket)) return;
    sender.send(universe, flash, priorities);
    context.run->sleep_within(ticket, FLASH_INTERVAL);
  }
  const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
  for (int i = 0; i < CLOSING_FRAMES; ++i) {
    if (!context.run->is_current(ticket)) return;
    sender.send(universe, zeros, priorities);
    context.run->sleep_within(ticket, CLOSING_INTERVAL);
  }
  sender.end(universe);
}

}  // namespace lumivane
