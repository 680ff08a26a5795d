// SPDX-License-Identifier: Apache-2.0
#include "support/ola_daemon.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/command_output.h"
#include "support/http_get.h"

namespace lumivane::testing {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every plugin olad 0.10 loads besides E1.31, each switched off by its own file: Art-Net
// would poll, and the others look for hardware.
constexpr std::array OTHER_PLUGINS = {"artnet",   "dummy",  "espnet",           "ftdidmx", "gpio",     "karate",
                                      "kinet",    "milinst", "opendmx",         "osc",     "pathport", "renard",
                                      "sandnet",  "shownet", "openpixelcontrol", "spi",     "stageprofi",
                                      "uartdmx",  "usbdmx",  "usbserial"};
// olad's number for its E1.31 plugin, as ola_dev_info --plugin-id takes it.
constexpr int E131_PLUGIN_ID = 11;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  return static_cast<bool>(file);
}

std::pair<uid_t, gid_t> nobody() {
  if (const passwd* user = ::getpwnam("nobody")) return {user->pw_uid, user->pw_gid};
  return {65534, 65534};
}

// Whether /proc/self/uid_map or gid_map ("inside outside count" per line) maps `id`.
bool mapped(const char* map, unsigned long id) {
  std::ifstream lines(map);
  for (unsigned long inside = 0, outside = 0, count = 0; lines >> inside >> outside >> count;) {
    if (id >= inside && id - inside < count) return true;
  }
  return false;
}

}  // namespace

bool can_become_nobody() {
  const auto [uid, gid] = nobody();
  return ::geteuid() == 0 && mapped("/proc/self/uid_map", uid) && mapped("/proc/self/gid_map", gid);
}

std::string ola_tree_location() {
  if (const char* root = std::getenv("LUMIVANE_OLA_ROOT"); root && *root) return root;
  return LUMIVANE_DEFAULT_OLA_ROOT;
}

std::optional<OlaTree> find_ola_tree() {
  const std::filesystem::path root = ola_tree_location();
  std::error_code error;
  if (!std::filesystem::exists(root / "usr/bin/olad", error)) return std::nullopt;
  // usr/lib/<multiarch>/libola.so.1, whichever the architecture's folder is called.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "usr/lib", error)) {
    if (entry.path().filename() == "libola.so.1") return OlaTree{root.string(), entry.path().parent_path().string()};
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ola_levels(const std::string& address, UniverseId universe) {
  const auto body = http_get(address, OLA_HTTP_PORT, "/get_dmx?u=" + std::to_string(universe));
  if (!body) return std::nullopt;
  // { "dmx": [0, 12, 255, ...], "error": "" }, spread over lines.
  const auto name = body->find("\"dmx\"");
  const auto open = name == std::string::npos ? name : body->find('[', name);
  const auto close = open == std::string::npos ? open : body->find(']', open);
  if (close == std::string::npos) return std::nullopt;
  std::vector<std::uint8_t> levels;
  std::istringstream values(body->substr(open + 1, close - open - 1));
  for (std::string value; std::getline(values, value, ',');) {
    if (value.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    const int level = std::stoi(value);
    if (level < 0 || level > 255) return std::nullopt;
    levels.push_back(static_cast<std::uint8_t>(level));
  }
  return levels;
}

bool ask_ola_to_quit(const std::string& address) { return http_get(address, OLA_HTTP_PORT, "/quit").has_value(); }

OlaDaemon::OlaDaemon(OlaTree tree, std::string interface_address, std::size_t input_ports)
    : tree_(std::move(tree)),
      folder_((std::filesystem::temp_directory_path() / ("lumivane-olad-" + std::to_string(::getpid()))).string()) {
  const auto [uid, gid] = nobody();
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  bool written = true;
  for (const char* plugin : OTHER_PLUGINS) {
    written &= write_file(std::filesystem::path(folder_) / ("ola-" + std::string(plugin) + ".conf"), "enabled = false\n");
  }
  // Revision 0.46 is the ratified E1.31; preview data is left out as a console's monitor
  // would; no output ports, so the daemon sends nothing.
  written &= write_file(std::filesystem::path(folder_) / "ola-e131.conf",
                        "enabled = true\nip = " + interface_address + "\ninput_ports = " + std::to_string(input_ports) +
                            "\noutput_ports = 0\nrevision = 0.46\nignore_preview = true\ndraft_discovery = false\n"
                            "dscp = 0\nprepend_hostname = true\n");
  if (!written) {
    start_error_ = "cannot write olad's configuration in " + folder_;
    return;
  }
  // olad rewrites its configuration as user nobody.
  bool handed_over = ::chown(folder_.c_str(), uid, gid) == 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    handed_over &= ::chown(entry.path().c_str(), uid, gid) == 0;
  if (!handed_over) {
    start_error_ = "cannot give olad's configuration to user nobody";
    return;
  }
  const int log = ::open((folder_ + "/olad.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) {
    start_error_ = "cannot open olad's log";
    return;
  }

  // Everything the child needs is made before fork: it only switches user and execs.
  const std::string olad = tree_.root + "/usr/bin/olad";
  const std::string www = tree_.root + "/usr/share/olad/www";
  std::vector<std::string> arguments = {olad, "--config-dir", folder_, "--no-register-with-dns-sd",
                                        "--log-level", "3", "--http-data-dir", www};
  std::vector<std::string> environment = {"LD_LIBRARY_PATH=" + tree_.library_dir, "HOME=" + folder_,
                                          "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (auto& argument : arguments) argv.push_back(argument.data());
  for (auto& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) ::_exit(126);
    // After the change of user, which clears it; then make sure the parent is still there
    // to die.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(log);
  if (pid_ < 0) start_error_ = "cannot fork for olad";
}

OlaDaemon::~OlaDaemon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!wait_for_exit(Clock::now() + 5s)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool OlaDaemon::wait_for_exit(Clock::time_point deadline) {
  while (pid_ > 0) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::string OlaDaemon::tool(const std::string& name_and_arguments) const {
  return "LD_LIBRARY_PATH=" + quoted(tree_.library_dir) + " " + quoted(tree_.root + "/usr/bin/") + name_and_arguments +
         " 2>&1";
}

std::string OlaDaemon::patch(const std::vector<UniverseId>& universes, Clock::time_point deadline) {
  const auto running = [this] { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; };
  // "Device 1: E1.31 (sACN) [2.0.0.2]" and a line per port.
  std::string device;
  while (device.empty()) {
    if (!running()) return "olad ended: " + log_tail();
    if (Clock::now() > deadline) return "olad's E1.31 device did not appear: " + log_tail();
    std::istringstream lines(output_of(tool("ola_dev_info --plugin-id " + std::to_string(E131_PLUGIN_ID))));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("Device ") && line.find("E1.31") != std::string::npos) {
        device = line.substr(7, line.find(':') - 7);
      }
    }
    if (device.empty()) std::this_thread::sleep_for(50ms);
  }
  for (std::size_t port = 0; port < universes.size(); ++port) {
    const std::string command = tool("ola_patch --input --device " + device + " --port " + std::to_string(port) +
                                     " --universe " + std::to_string(universes[port]) + " >/dev/null");
    while (std::system(command.c_str()) != 0) {
      if (Clock::now() > deadline) return "ola_patch did not patch universe " + std::to_string(universes[port]);
      std::this_thread::sleep_for(50ms);
    }
  }
  while (true) {
    std::istringstream lines(output_of(tool("ola_uni_info --list-universe-ids")));
    std::vector<UniverseId> listed;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
        listed.push_back(static_cast<UniverseId>(std::stoul(line)));
    }
    if (std::ranges::all_of(universes, [&](UniverseId u) { return std::ranges::find(listed, u) != listed.end(); }))
      return "";
    if (Clock::now() > deadline) return "olad does not list the patched universes";
    std::this_thread::sleep_for(50ms);
  }
}

std::string OlaDaemon::log_tail() const {
  const std::string log = output_of("tail -n 15 " + quoted(folder_ + "/olad.log"));
  return log.empty() ? "(olad's log is empty)" : log;
}

}  // namespace lumivane::testing
