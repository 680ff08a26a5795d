// SPDX-License-Identifier: Apache-2.0
#include "engine/one_shot_commands.h"

#include <chrono>
#include <optional>
#include <vector>

#include "engine/output_sender.h"
#include "network/broadcast_artnet_sender.h"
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

// The run's sender, or a short-lived one for the chosen address; nothing when that
// cannot be made. The short-lived one is closed when the holder goes.
class CommandSender {
 public:
  explicit CommandSender(const OneShotContext& context) : sender_(context.run_sender) {
    if (sender_) return;
    try {
      sender_ = open_output_sender(context.ip, context.output_port, std::nullopt, context.diagnostics, context.log);
      owned_ = true;
    } catch (const std::system_error& error) {
      // The command ends without sending; the operator learns why.
      context.log("Art-Net output could not be opened on " + context.ip + ": " + error.code().message() +
                  "; nothing was sent.");
    }
  }
  ~CommandSender() {
    if (owned_) sender_->close();
  }
  CommandSender(const CommandSender&) = delete;
  CommandSender& operator=(const CommandSender&) = delete;

  explicit operator bool() const { return sender_ != nullptr; }
  BroadcastArtNetSender* operator->() const { return sender_.get(); }

 private:
  std::shared_ptr<BroadcastArtNetSender> sender_;
  bool owned_ = false;
};

using Clock = std::chrono::steady_clock;

}  // namespace

void _send_one_shot_zero(const OneShotContext& context, UniverseId universe) {
  {
    const CommandSender sender(context);
    if (!sender) return;
    const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
    const auto started = Clock::now();
    while (Clock::now() - started < BLACKOUT_LENGTH) {
      sender->send_dmx(universe, zeros);
      if (!context.run.sleep_unless_closing(BLACKOUT_INTERVAL)) return;
    }
  }
  context.log("Blackout: Done.");
}

void _do_highlight(const OneShotContext& context, RunTicket ticket, UniverseId universe, int start_ch,
                   int stride) {
  const CommandSender sender(context);
  if (!sender) return;
  const auto flash = flash_frame(start_ch, stride);
  const auto started = Clock::now();
  while (Clock::now() - started < FLASH_LENGTH) {
    if (!context.run.is_current(ticket)) return;  // STOP ends the flash without closing frames
    sender->send_dmx(universe, flash);
    context.run.sleep_within(ticket, FLASH_INTERVAL);
  }
  const std::vector<std::uint8_t> zeros(DMX_CHANNELS, 0);
  for (int i = 0; i < CLOSING_FRAMES; ++i) {
    if (!context.run.is_current(ticket)) return;
    sender->send_dmx(universe, zeros);
    context.run.sleep_within(ticket, CLOSING_INTERVAL);
  }
}

}  // namespace lumivane
