// SPDX-License-Identifier: Apache-2.0
// An independent sACN receiver, the OLA daemon, on the far side of a veth pair: it takes the
// generator's levels exactly, honours priority against another source, and lets go of the
// generator's universe within 50 ms of its termination.
//
// olad comes from Debian's package "ola", installed or unpacked (tools/setup.sh unpacks it
// under build/peers/ola without installing it, so no service ever starts); the test skips
// without it. It runs only inside side B's namespace, as the unprivileged user nobody,
// which olad insists on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/lumivane_engine.h"
#include "fake_host.h"
#include "network/listening_socket.h"
#include "network/sacn_sender.h"
#include "output/pattern_generator.h"
#include "quiet_engine_options.h"
#include "support/command_output.h"
#include "support/netns_pair.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;
using testing::line_of;
using testing::output_of;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t CONTROL_A = 5998;  // side B tells side A which step to take
constexpr std::uint16_t CONTROL_B = 5999;  // side A tells side B the step is taken
constexpr UniverseId UNIVERSE = 1;
constexpr std::uint8_t CONSOLE_LEVEL = 10;

// Where olad's programs are: an unpacked package's usr/bin, or the system's.
std::string ola_bin() {
  if (const char* root = std::getenv("LUMIVANE_OLA_ROOT"); root && std::filesystem::exists(std::string(root) + "/usr/bin/olad")) {
    return std::string(root) + "/usr/bin/";
  }
  return output_of("command -v olad").empty() ? "" : "/usr/bin/";
}

// The library path an unpacked package needs; empty for an installed one.
std::string ola_library_path() {
  const char* root = std::getenv("LUMIVANE_OLA_ROOT");
  if (!root) return "";
  return line_of(std::string("find '") + root + "' -name '*.so*' -printf '%h\\n' | sort -u | tr '\\n' ':'");
}

std::string in_ola_env(const std::string& command) {
  return "env LD_LIBRARY_PATH='" + ola_library_path() + "' " + ola_bin() + command;
}

// The levels of a universe as olad's web server gives them (its /get_dmx page).
std::optional<std::vector<int>> ola_levels(UniverseId universe) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(9090);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) {
    const std::string request = "GET /get_dmx?u=" + std::to_string(universe) + " HTTP/1.0\r\n\r\n";
    if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  const auto start = reply.find("\"dmx\":[");
  if (start == std::string::npos) return std::nullopt;
  std::vector<int> levels;
  for (std::size_t i = start + 7; i < reply.size() && reply[i] != ']';) {
    std::size_t used = 0;
    levels.push_back(std::stoi(reply.substr(i), &used));
    i += used;
    if (i < reply.size() && reply[i] == ',') ++i;
  }
  return levels;
}

std::vector<int> console_levels() { return std::vector<int>(DMX_CHANNELS, CONSOLE_LEVEL); }

std::vector<int> generator_levels() {
  const auto frame = band_frame({Rgb{255, 128, 0}}, 5.0, false, 0.0);
  return {frame.begin(), frame.end()};
}

void send_step(std::uint16_t port, const char* address, std::uint8_t step) {
  UdpSocket socket;
  socket.send_to(std::vector<std::uint8_t>{step}, {*parse_ipv4(address), port});
}

std::optional<std::uint8_t> wait_step(UdpSocket& socket) {
  std::vector<std::uint8_t> buffer(4);
  ReceivedDatagram received;
  if (socket.receive(buffer, received) || received.size != 1) return std::nullopt;
  return buffer[0];
}

// Side A: a console (its own CID, priority 100, every channel at 10) and Lumivane's
// generator on the same universe, which side B steps through: 1 the generator below the
// console, 2 above it, 3 switched off.
std::string senders_side(const std::function<void()>&) {
  UdpSocket control = open_listening_socket({*parse_ipv4(NETNS_A_ADDRESS), CONTROL_A}, 1 << 16);
  SacnSenderSetup console_setup;
  console_setup.interface_ip = NETNS_A_ADDRESS;
  console_setup.cid = {0xc0, 0x25, 0x01, 0xe0};
  console_setup.source_name = "Console";
  SacnSender console(console_setup);
  std::atomic<bool> console_on{true};
  std::thread console_thread([&] {
    const std::vector<std::uint8_t> levels(DMX_CHANNELS, CONSOLE_LEVEL);
    while (console_on) {
      console.send_levels(UNIVERSE, levels);
      std::this_thread::sleep_for(25ms);
    }
  });
  testing::FakeHost host;
  LumivaneEngine engine(host, testing::quiet_engine_options());
  OutputSettings& output = engine.output_settings();
  engine.settings().target_uni.store(UNIVERSE);
  output.set_palette_slot(0, Rgb{255, 128, 0});
  output.ai_speed.store(0);  // the pattern holds still: every pass sends the same frame
  output.sacn_priority.store(50);
  engine.toggle_ai();
  std::string failure;
  if (!engine.start_app(NETNS_A_ADDRESS, Protocol::sACN)) failure = "START refused";
  for (std::uint8_t expected = 1; failure.empty() && expected <= 3; ++expected) {
    const auto step = wait_step(control);
    if (step != expected) {
      failure = "side B's step " + std::to_string(step.value_or(0)) + " came unexpected";
      break;
    }
    if (step == 1) host.pump_until([&] { return engine.sacn_output() != nullptr; }, 5000ms);
    if (step == 2) output.sacn_priority.store(150);
    send_step(CONTROL_B, NETNS_B_ADDRESS, *step);
    if (step == 3) engine.toggle_ai();
  }
  wait_step(control);  // side B has seen the last step
  engine.stop_app();
  console_on = false;
  console_thread.join();
  return failure;
}

// Side B: olad with its E1.31 input on universe 1, read through its web server.
std::string ola_side(const std::function<void()>& ready) {
  const std::string dir = line_of("mktemp -d /tmp/lumivane-olad-XXXXXX");
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  // Every plugin but E1.31 off: nothing else opens sockets or looks for devices.
  for (const char* plugin : {"artnet", "dummy", "espnet", "kinet", "opendmx", "osc", "pathport", "sandnet", "shownet",
                             "spi", "stageprofi", "usbdmx", "usbserial", "uartdmx", "ftdidmx", "gpio", "karate",
                             "milinst", "renard", "dmx4linux", "openpixelcontrol", "nanoleaf"}) {
    output_of("echo 'enabled = false' > " + dir + "/ola-" + plugin + ".conf");
  }
  output_of("printf 'enabled = true\\nip = " + std::string(NETNS_B_ADDRESS) +
            "\\ninput_ports = 1\\noutput_ports = 0\\nuse_rev2 = false\\nignore_preview = true\\n' > " + dir +
            "/ola-e131.conf; chmod 666 " + dir + "/*.conf");
  const std::string pid = line_of("setpriv --reuid=nobody --regid=nogroup --clear-groups " +
                                    in_ola_env("olad -c " + dir + " --no-register-with-dns-sd") + " >" + dir +
                                    "/olad.log 2>&1 & echo $!");
  const auto stop_olad = [&] {
    output_of("kill " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done; rm -rf " + dir);
  };
  std::string patched;
  for (int i = 0; i < 100 && patched.find("E1.31") == std::string::npos; ++i) {
    std::this_thread::sleep_for(100ms);
    patched = output_of(in_ola_env("ola_dev_info 2>/dev/null"));
  }
  if (patched.find("E1.31") == std::string::npos) {
    const std::string log = output_of("tail -5 " + dir + "/olad.log");
    stop_olad();
    return "olad has no E1.31 device: " + log;
  }
  output_of(in_ola_env("ola_patch -d 1 -p 0 -i -u " + std::to_string(UNIVERSE) + " 2>&1"));

  UdpSocket control = open_listening_socket({*parse_ipv4(NETNS_B_ADDRESS), CONTROL_B}, 1 << 16);
  ready();
  const auto shows = [&](const std::vector<int>& expected, std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    do {
      if (ola_levels(UNIVERSE) == expected) return true;
      std::this_thread::sleep_for(2ms);
    } while (Clock::now() < deadline);
    return false;
  };
  std::string failure;
  const auto step = [&](std::uint8_t number) {
    send_step(CONTROL_A, NETNS_A_ADDRESS, number);
    return wait_step(control) == number;
  };
  if (!step(1)) failure = "side A did not take step 1";
  if (failure.empty() && !shows(console_levels(), 5s)) failure = "the console at 100 did not win over the generator at 50";
  if (failure.empty() && !step(2)) failure = "side A did not take step 2";
  if (failure.empty() && !shows(generator_levels(), 5s)) failure = "the generator's levels at 150 were not shown exactly";
  if (failure.empty()) {
    // Side A switches the generator off right after it answers: its three terminating
    // packets must hand the universe back to the console at once, not after 2.5 s.
    if (!step(3)) failure = "side A did not take step 3";
    const auto off = Clock::now();
    if (failure.empty() && !shows(console_levels(), 2s)) failure = "the console never came back";
    const auto released = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - off);
    if (failure.empty() && released > 50ms) {
      failure = "released " + std::to_string(released.count()) + " ms after the generator stopped";
    }
  }
  send_step(CONTROL_A, NETNS_A_ADDRESS, 4);
  stop_olad();
  return failure;
}

TEST(SacnPeer, OladTakesTheLevelsHonoursPriorityAndReleasesOnTermination) {
  SKIP_UNLESS_NETNS_PAIR();
  if (ola_bin().empty()) GTEST_SKIP() << "olad is not here (Debian package ola; tools/setup.sh unpacks it)";
  if (output_of("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  testing::expect_netns_pair_runs_clean(senders_side, ola_side, 60s);
}

}  // namespace
}  // namespace lumivane
