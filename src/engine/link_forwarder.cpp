// SPDX-License-Identifier: Apache-2.0
#include "engine/link_forwarder.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "core/spin_value.h"
#include "engine/link_cadence.h"
#include "engine/link_pass.h"
#include "network/udp_socket.h"

namespace lumivane {

using namespace std::chrono_literals;

namespace {

constexpr auto PASS_INTERVAL = LinkCadence::PASS_INTERVAL;
constexpr double PASS_SECONDS = std::chrono::duration<double>(PASS_INTERVAL).count();
constexpr std::int64_t LOWEST_PORT = 1;  // port 0 names no receiver
constexpr std::int64_t HIGHEST_PORT = 0xFFFF;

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

// How long until a source's loss may change a frame, if one is due.
std::optional<std::chrono::nanoseconds> until_next_expiry(const MonitorState& state) {
  const auto due = state.next_frame_expiry();
  if (!due) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*due - state.now()));
}

// Sleeps as the cadence says; true when the run is still current afterwards. A link
// without a watch keeps the fixed pace.
bool sleep_until_due(const LinkLoop& loop, const LinkWait& wait, std::uint64_t seen) {
  if (!wait.or_change || !loop.change_watch) return loop.run->sleep_within(loop.ticket, wait.longest);
  FrameChanges& changes = loop.state->frame_changes();
  if (changes.changed_since_or_arm(*loop.change_watch, seen)) return loop.run->is_current(loop.ticket);
  return loop.run->sleep_within(loop.ticket, wait.longest, [&] { return changes.count() != seen; });
}

}  // namespace

void _binary_sender_loop(const LinkLoop& loop) {
  const MonitorState& state = *loop.state;
  const LinkTarget& target = loop.target;
  const DiagnosticSink& diagnostics = loop.diagnostics;
  std::mutex& pass_lock = *loop.pass_lock;
  const DiagnosticSink& system_log = loop.system_log;
  const SecondsClock& pass_clock = loop.pass_clock;
  const SecondsClock clock = pass_clock ? pass_clock : SecondsClock(thread_cpu_seconds);
  // A target that cannot be sent to is said on standard output as well as in the System
  // Log: the operator may be watching either.
  const auto say_failure = [&](const std::string& line) {
    diagnostics(line);
    if (system_log) system_log(line);
  };
  const auto port = read_number_text(target.port_text, NumberForm::Whole);
  if (!port) {
    // No retry: the run goes on without forwarding.
    say_failure("External Link: port \"" + target.port_text + "\" is not a number; nothing is forwarded.");
    return;
  }
  std::optional<UdpSocket> socket;
  try {
    socket.emplace();
  } catch (const std::system_error& error) {
    say_failure("External Link: no socket to send with (" + error.code().message() + "); nothing is forwarded.");
    return;
  }
  // Every link datagram has the same size: the system may take a pass in a few messages.
  socket->enable_segmentation(LINK_FRAME_SIZE);

  // A port beyond 16 bits, or a name that resolves nowhere, leaves nothing to send to:
  // the loop still runs, as sends that fail would.
  const bool port_usable = *port >= LOWEST_PORT && *port <= HIGHEST_PORT;
  if (!port_usable) {
    say_failure("External Link: port " + std::to_string(*port) + " is not between 1 and 65535; nothing is forwarded.");
  }
  LinkTargetResolver resolver = loop.resolver ? *loop.resolver : LinkTargetResolver(resolve_ipv4);
  const auto pending = resolver.resolve(target.ip);
  std::optional<Ipv4Endpoint> destination;
  bool answered = false;
  // Binary mode is said to have started only once there is somewhere to send to.
  const auto take_answer = [&] {
    const auto answer = pending->answer();
    if (!answer) return;  // the name is still being looked up
    answered = true;
    if (!*answer) {
      say_failure("External Link: target \"" + target.ip + "\" could not be resolved; nothing is forwarded.");
    } else if (port_usable) {
      destination = Ipv4Endpoint{**answer, static_cast<std::uint16_t>(*port)};
      diagnostics("[System] External Link: Binary Mode Started -> " + target.ip + ":" + std::to_string(*port));
    }
  };
  take_answer();  // a dotted address is answered at once

  LinkPass pass;
  LinkCadence cadence;
  // The round's re-sends go at most once per PASS_INTERVAL: passes woken sooner (by a
  // change, or by sources' losses that fall due one after another after a burst) send
  // only what changed.
  std::optional<std::chrono::steady_clock::time_point> last_refresh;
  LinkWait wait{PASS_INTERVAL, false};
  FrameChanges& changes = state.frame_changes();
  std::uint64_t seen = 0;  // the count of changes the latest pass had taken in
  bool stretch_said = false;
  while (sleep_until_due(loop, wait, seen)) {
    const std::lock_guard pass_guard(pass_lock);
    if (!answered) take_answer();
    if (!destination) {
      // Nothing to send to: once the look-up has answered, only the run's end matters.
      wait = {answered ? std::chrono::nanoseconds(LinkCadence::NO_ROUND) : PASS_INTERVAL, false};
      continue;
    }
    seen = changes.count();  // before the pass reads the cache, so no change slips between
    const double began = clock();
    const auto now = std::chrono::steady_clock::now();
    const bool refresh = !last_refresh || now - *last_refresh >= PASS_INTERVAL;
    if (refresh) last_refresh = now;
    const LinkPassReport report = pass.run(state, *socket, *destination, refresh);
    const double took = clock() - began;
    if (took > PASS_SECONDS && !std::exchange(stretch_said, true) && system_log) {
      system_log(stretched_cadence_line(took, report));
    }
    wait = cadence.after_pass(report.cached, report.changed, until_next_expiry(state));
  }
}

}  // namespace lumivane
