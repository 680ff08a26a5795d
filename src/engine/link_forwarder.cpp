#include "engine/link_forwarder.h"

#include <charconv>

#include "wire/link_frame.h"
#include "network/udp_socket.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto PASS_INTERVAL = 16ms;

}  // namespace

std::optional<std::int64_t> read_port_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

void _binary_sender_loop(RunControl& run, RunTicket ticket, const MonitorState& state,
                         const LinkTarget& target, const DiagnosticSink& diagnostics, std::mutex& pass_lock) {
  const auto port = read_port_text(target.port_text);
  if (!port) return;  // no message and no retry: the run goes on without forwarding
  std::optional<UdpSocket> socket;
  try {
    socket.emplace();
  } catch (const std::system_error&) {
    return;
  }
  diagnostics("[System] External Link: Binary Mode Started -> " + target.ip + ":" + std::to_string(*port));

  // A name that resolves nowhere, or a port beyond 16 bits, leaves nothing to send to:
  // the loop still runs, as sends that fail would.
  const auto address = resolve_ipv4(target.ip);
  const bool sendable = address && *port >= 0 && *port <= 0xFFFF;
  const Ipv4Endpoint destination{address.value_or(Ipv4Address{}),
                                 static_cast<std::uint16_t>(sendable ? *port : 0)};

  while (run.sleep_within(ticket, PASS_INTERVAL)) {
    const std::lock_guard pass(pass_lock);
    const auto cache = state.cache_snapshot();
    if (!sendable) continue;
    for (const auto& entry : cache) {
      socket->send_to(encode_link_frame(entry.universe, entry.frame.values()),
                      destination);  // failures ignored
    }
  }
}

}  // namespace lumivane
