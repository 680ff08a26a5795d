// SPDX-License-Identifier: Apache-2.0
#include "support/capture_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <variant>

#include "capture/capture_file_reader.h"
#include "support/netns_pair.h"

namespace lumivane::testing {

// Starts the command at once, found through PATH, with its standard error sent to the path plus
// ".log": "a.pcapng" gives "a.pcapng.log".
CaptureTool::CaptureTool(std::string path, std::vector<std::string> command)
    : path_(std::move(path)), log_(path_ + ".log") {
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A failed spawn leaves -1, which stop() takes as nothing to end.
  if (::posix_spawnp(&pid_, argv.front(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  ::posix_spawn_file_actions_destroy(&actions);
}

std::string CaptureTool::log() const {
  std::ifstream in(log_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void CaptureTool::stop() {
  // Keeps kill() from getting -1, which would signal every process it may reach; a second call
  // also ends here.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGINT);
  int status = 0;
  // A signal can interrupt the wait, so it is retried until the child is reaped.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

// A file that does not open counts as holding nothing; otherwise one readable entry is enough.
bool capture_holds(const std::string& path, std::uint16_t port) {
  auto opened = CaptureFileReader::open(path, {port});
  auto* reader = std::get_if<std::unique_ptr<CaptureFileReader>>(&opened);
  return reader != nullptr && (*reader)->next().has_value();
}

bool probe_until_captured(const std::vector<std::string>& paths, UdpSocket& probe, Ipv4Endpoint target,
                          std::chrono::milliseconds timeout) {
  // Every round sends a fresh probe, because a capture that starts late has missed the earlier
  // ones.
  return wait_for(
      [&] {
        (void)probe.send_to(std::vector<std::uint8_t>{'p'}, target);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        return std::ranges::all_of(paths, [&](const std::string& path) { return capture_holds(path, target.port); });
      },
      timeout);
}

}  // namespace lumivane::testing
