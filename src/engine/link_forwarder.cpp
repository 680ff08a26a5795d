// SPDX-License-Identifier: Apache-2.0
#include "engine/link_forwarder.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

#include "engine/link_pass.h"
#include "network/udp_socket.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto PASS_INTERVAL = 16ms;
constexpr double PASS_SECONDS = std::chrono::duration<double>(PASS_INTERVAL).count();

// The CPU time this thread has used: what a pass costs, whatever else the machine runs.
double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string stretched_cadence_line(double took, const LinkPassReport& report) {
  char milliseconds[32];
  std::snprintf(milliseconds, sizeof milliseconds, "%.1f", took * 1e3);
  return "External Link: a pass of " + std::to_string(report.sent) + " datagrams (" +
         std::to_string(report.cached) + " universes cached) took " + milliseconds +
         " ms; passes are now further apart than 16 ms.";
}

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
                         const LinkTarget& target, const DiagnosticSink& diagnostics, std::mutex& pass_lock,
                         const DiagnosticSink& system_log, const SecondsClock& pass_clock) {
  const SecondsClock clock = pass_clock ? pass_clock : SecondsClock(thread_cpu_seconds);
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

  LinkPass pass;
  bool stretch_said = false;
  while (run.sleep_within(ticket, PASS_INTERVAL)) {
    const std::lock_guard pass_guard(pass_lock);
    if (!sendable) continue;
    const double began = clock();
    const LinkPassReport report = pass.run(state, *socket, destination);
    const double took = clock() - began;
    if (took > PASS_SECONDS && !std::exchange(stretch_said, true) && system_log) {
      system_log(stretched_cadence_line(took, report));
    }
  }
}

}  // namespace lumivane
