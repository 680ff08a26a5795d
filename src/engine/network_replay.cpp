// SPDX-License-Identifier: Apache-2.0
#include "engine/network_replay.h"

#include <utility>

namespace lumivane {
namespace {

constexpr Ipv4Address ANY_ADDRESS{0};

}  // namespace

std::variant<NetworkReplayTarget, std::string> network_replay_target(const std::string& interface_address,
                                                                     const std::string& destination_text) {
  const auto local = parse_ipv4(interface_address);
  if (!local || *local == ANY_ADDRESS) {
    return std::string("choose one interface's address under My IP: (\"") + interface_address +
           "\" names no single interface)";
  }
  NetworkReplayTarget target{*local, std::nullopt};
  if (destination_text.empty()) return target;
  const auto destination = parse_ipv4(destination_text);
  if (!destination || *destination == ANY_ADDRESS) {
    return "\"" + destination_text + "\" is not an IPv4 address to send to";
  }
  if (is_multicast(*destination)) {
    return destination_text + " is a multicast group: a replay sends multicast only where the capture did";
  }
  target.rewrite_to = *destination;
  return target;
}

std::optional<Ipv4Endpoint> replay_destination(const UdpEndpoints& captured, const NetworkReplayTarget& target) {
  // A datagram captured over IPv6 goes out over IPv4 only where the operator sends everything.
  if (captured.ipv6 && !target.rewrite_to) return std::nullopt;
  const Ipv4Address address = target.rewrite_to.value_or(from_host_order(captured.destination_ip));
  if (address == ANY_ADDRESS || captured.destination_port == 0) return std::nullopt;
  return Ipv4Endpoint{address, captured.destination_port};
}

std::variant<std::unique_ptr<NetworkReplay>, std::string> NetworkReplay::start(const std::string& path,
                                                                               const NetworkReplayTarget& target,
                                                                               std::vector<std::uint16_t> ports,
                                                                               DiagnosticSink log, bool at_once) {
  auto replay = std::unique_ptr<NetworkReplay>(new NetworkReplay);
  std::shared_ptr<Sending> sending;
  try {
    sending = std::make_shared<Sending>();
    sending->socket.bind({target.interface_address, 0});
    sending->socket.enable_broadcast();
  } catch (const std::system_error& error) {
    return "no socket on " + format_ipv4(target.interface_address) + ": " + error.code().message();
  }
  // Multicast leaves by the chosen interface, and one hop only: it stays on that network.
  if (const auto error = sending->socket.set_multicast_interface(target.interface_address)) {
    return "multicast cannot leave by " + format_ipv4(target.interface_address) + ": " + error.message();
  }
  (void)sending->socket.set_multicast_ttl(1);
  sending->target = target;
  sending->log = std::move(log);

  CapturePlayer::Setup setup;
  setup.path = path;
  setup.ports = std::move(ports);
  setup.report = sending->log;
  setup.start_at_once = at_once;
  setup.deliver = [sending](const CapturedDatagram& datagram) {
    const auto destination = replay_destination(datagram.endpoints, sending->target);
    const std::error_code error =
        destination ? sending->socket.send_to(datagram.payload, *destination)
                    : std::make_error_code(std::errc::destination_address_required);
    if (!error) {
      ++sending->sent;
      return;
    }
    ++sending->failed;
    if (!std::exchange(sending->failure_said, true) && sending->log) {
      sending->log("a datagram could not be sent (" + error.message() + "); the replay goes on, counting them");
    }
  };
  auto opened = CapturePlayer::open(std::move(setup));
  if (auto* refusal = std::get_if<std::string>(&opened)) return std::move(*refusal);
  replay->sending_ = std::move(sending);
  replay->player_ = std::get<std::unique_ptr<CapturePlayer>>(std::move(opened));
  return replay;
}

}  // namespace lumivane
