// SPDX-License-Identifier: Apache-2.0
#include "engine/run_hold.h"

#include "network/sacn_sender.h"

namespace lumivane {

std::optional<std::string> RunHold::hold(const WindowThread&, LevelSnapshot snapshot, std::uint8_t priority,
                                         const std::string& ip, std::shared_ptr<SacnSender> run_source) {
  if (!core_->run.is_running()) return "press START first: a hold lasts while the monitor runs";
  if (snapshot.universes.empty()) return "the snapshot holds no levels";
  // The run's own sACN source when it sends to the groups, so that a universe both the
  // generator and the hold send keeps one sequence and discovery names every universe
  // this program sends; a source of the hold's own otherwise, under the same CID.
  std::shared_ptr<SacnSender> sender = std::move(run_source);
  if (!sender || !sender->multicast()) {
    try {
      sender = std::make_shared<SacnSender>(SacnSenderSetup{.interface_ip = ip,
                                                            .destination = std::nullopt,
                                                            .port = core_->options.sacn_output_port,
                                                            .cid = local_sacn_cid(),
                                                            .source_name = local_sacn_source_name(),
                                                            .priority = priority});
    } catch (const std::system_error& error) {
      return std::string("no sACN socket: ") + error.what();
    }
    if (sender->setup_error()) {
      core_->channel->log("Hold: " + ip + " is not this machine's: sending from the system's default interface (" +
                          sender->setup_error().message() + ")");
    }
  }
  const RunTicket ticket = core_->run.latest();
  holder_.start({.sender = std::move(sender),
                 .sources_of =
                     [core = core_](UniverseId universe) {
                       auto detail = core->state.universe_detail(universe);
                       return detail ? std::move(detail->sources) : std::vector<SourceView>{};
                     },
                 .run_current = [core = core_, ticket] { return core->run.is_current(ticket); }},
                std::move(snapshot), priority);
  return std::nullopt;
}

}  // namespace lumivane
