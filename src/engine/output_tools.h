// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine_core.h"
#include "engine/generator_worker.h"
#include "engine/one_shot_commands.h"
#include "engine/output_sender.h"
#include "engine/run_receiver.h"
#include "engine/window_thread.h"
#include "engine/worker_threads.h"

namespace lumivane {

class BroadcastArtNetSender;
class SacnSender;

// The output tools: the pattern generator, the blackout and the highlight, each on threads
// this part owns, and the run's senders they send through (ArtDmx from the Art-Net run's
// listening socket, or the sACN run's source). A run speaks its own protocol; between runs
// the blackout and highlight speak the one chosen at the click.
class OutputTools {
 public:
  explicit OutputTools(std::shared_ptr<EngineCore> core);
  // Closes the senders (the sACN source ends every universe it sent) and joins the threads.
  ~OutputTools();
  OutputTools(const OutputTools&) = delete;
  OutputTools& operator=(const OutputTools&) = delete;

  // The sACN run's source, made off the window's thread, as its destination may be a name
  // to look up; nothing (said on the System Log) when the settings or the socket refuse.
  static std::shared_ptr<SacnSender> open_run_sacn_output(const EngineCore& core, const std::string& ip);

  // START's user-interface part: the run's senders (an Art-Net run's from the listening
  // socket of `receiver`, the run's, when there is one, so from the Art-Net port).
  void open_run_senders(const WindowThread& window, const std::string& ip, Protocol protocol,
                        std::shared_ptr<SacnSender> sacn, const std::shared_ptr<RunReceiver>& receiver);
  // The generator of `ticket`'s run, when generator mode is on.
  void start_generator_if_on(const WindowThread&, RunTicket ticket);
  // STOP: zero frames to the generator's universes, and the run's senders closed.
  void end_run(const WindowThread& window);

  bool toggle_generator(const WindowThread& window);
  bool toggle_fade(const WindowThread& window);
  void blackout(const WindowThread& window, int clicked_uni_idx, const std::string& ip);
  void highlight(const WindowThread& window, int start_ch, int stride, const std::string& ip);

  std::shared_ptr<BroadcastArtNetSender> artnet_sender(const WindowThread&) const { return senders_.artnet; }
  std::shared_ptr<SacnSender> sacn_sender(const WindowThread&) const { return senders_.sacn; }
  std::size_t threads_alive() const { return workers_.alive(); }

 private:
  void start_generator(RunTicket ticket);
  void send_zero_frames_to_generator_universes();
  std::optional<OneShotContext> one_shot_context(const std::string& ip, const std::string& command);

  const std::shared_ptr<EngineCore> core_;
  ToolSenders senders_;  // the run's; empty between runs
  const std::shared_ptr<GeneratorTurn> turn_ = std::make_shared<GeneratorTurn>();
  WorkerThreads workers_;
};

}  // namespace lumivane
