// SPDX-License-Identifier: Apache-2.0
#include "engine/sacn_output.h"

namespace lumivane {

namespace {

constexpr int TTL_MAX = 255;

}  // namespace

std::variant<SacnPassChoice, std::string> read_sacn_pass(const OutputSettings& settings) {
  SacnPassChoice choice;
  const auto priority = settings.sacn_priority.load();
  if (!priority || *priority < 1 || *priority > SACN_PRIORITY_MAX) {
    return std::string("sACN priority must be 1 to 200; nothing sent.");
  }
  choice.priority = static_cast<std::uint8_t>(*priority);
  if (settings.sacn_sync.load()) {
    const auto sync = settings.sacn_sync_address.load();
    if (!sync || *sync < SACN_UNIVERSE_FIRST || *sync > SACN_UNIVERSE_LAST) {
      return std::string("sACN sync address must be 1 to 63999; nothing sent.");
    }
    choice.sync_address = static_cast<UniverseId>(*sync);
  }
  return choice;
}

std::variant<SacnOutputChoice, std::string> read_sacn_output(const OutputSettings& settings) {
  const auto pass = read_sacn_pass(settings);
  if (const auto* message = std::get_if<std::string>(&pass)) return *message;
  auto route = read_sacn_route(settings);
  if (auto* choice = std::get_if<SacnOutputChoice>(&route)) {
    choice->priority = std::get<SacnPassChoice>(pass).priority;
    choice->sync_address = std::get<SacnPassChoice>(pass).sync_address;
  }
  return route;
}

std::variant<SacnOutputChoice, std::string> read_sacn_route(const OutputSettings& settings) {
  SacnOutputChoice choice;
  const auto ttl = settings.sacn_ttl.load();
  if (!ttl || *ttl < 1 || *ttl > TTL_MAX) return std::string("sACN TTL must be 1 to 255; nothing sent.");
  choice.ttl = static_cast<int>(*ttl);
  choice.destination = settings.sacn_destination();
  return choice;
}

OpenedSacnOutput open_sacn_output(const std::string& ip, const SacnOutputChoice& choice, std::uint16_t port,
                                  const SacnDestinationLookup& lookup,
                                  const std::function<void(const std::string&)>& system_log) {
  SacnSenderSetup setup;
  setup.interface_ip = ip;
  setup.ttl = choice.ttl;
  setup.port = port;
  setup.cid = local_sacn_cid();
  setup.source_name = local_sacn_source_name();
  setup.priority = choice.priority;
  if (!choice.destination.empty()) {
    setup.destination = lookup(choice.destination);
    if (!setup.destination) return {{}, "sACN destination \"" + choice.destination + "\" does not resolve; nothing sent."};
  }
  try {
    auto sender = std::make_shared<SacnSender>(std::move(setup));
    sender->set_sync_address(choice.sync_address);
    if (const auto error = sender->setup_error(); error && system_log) {
      system_log("sACN output could not use " + ip + ": " + error.message() +
                 "; E1.31 leaves from an address and interface the system chooses.");
    }
    return {std::move(sender), {}};
  } catch (const std::system_error& error) {
    return {{}, "sACN output could not be opened on " + ip + ": " + error.code().message() + "; nothing sent."};
  }
}

}  // namespace lumivane
