// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/dmx_types.h"

namespace lumivane::testing {

// The OLA daemon, an sACN receiver written independently of this program, as unpacked from
// Debian's packages (apt-get download, dpkg-deb -x) by tools/ola_peer_check.sh: installing
// them would start the daemon on every interface of the machine.
struct OlaTree {
  std::string root;         // holds usr/bin/olad
  std::string library_dir;  // where its shared libraries are, for LD_LIBRARY_PATH
};

// The tree named by LUMIVANE_OLA_ROOT, else the one the check unpacks into the build folder;
// nothing when it holds no olad.
std::optional<OlaTree> find_ola_tree();
// Where find_ola_tree looks, for a test's message when it finds nothing.
std::string ola_tree_location();

// Whether this process can switch to user nobody: not in a user namespace that leaves that
// user unmapped, as ./test's does when not started as root.
bool can_become_nobody();

// The daemon's web interface, which serves a universe's levels.
inline constexpr std::uint16_t OLA_HTTP_PORT = 9090;

// The levels the daemon has for `universe`, read from its web interface at address: as
// many as its sources sent, none before the first; nothing when it does not answer.
std::optional<std::vector<std::uint8_t>> ola_levels(const std::string& address, UniverseId universe);
// Asks the daemon at address to end, through its web interface.
bool ask_ola_to_quit(const std::string& address);

// olad run in the caller's network namespace as user nobody (it refuses root), with only
// its E1.31 plugin, bound to `interface_address`, and its configuration and log in a fresh
// folder. It gets SIGKILL when the process that started it ends, so a test that dies leaves
// no daemon behind; otherwise it is ended by its process id.
class OlaDaemon {
 public:
  OlaDaemon(OlaTree tree, std::string interface_address, std::size_t input_ports);
  ~OlaDaemon();
  OlaDaemon(const OlaDaemon&) = delete;
  OlaDaemon& operator=(const OlaDaemon&) = delete;

  // Empty when olad was started, else why not.
  const std::string& start_error() const { return start_error_; }
  // Waits until the E1.31 device is up, patches one input port to each universe, and waits
  // until the daemon lists them all: empty when done, else what did not happen in time.
  std::string patch(const std::vector<UniverseId>& universes, std::chrono::steady_clock::time_point deadline);
  // Waits for the daemon to end (after ask_ola_to_quit); false at the deadline.
  bool wait_for_exit(std::chrono::steady_clock::time_point deadline);
  // The end of the daemon's log, for a failure's message.
  std::string log_tail() const;

 private:
  std::string tool(const std::string& name_and_arguments) const;

  OlaTree tree_;
  std::string folder_;
  pid_t pid_ = -1;
  std::string start_error_;
};

}  // namespace lumivane::testing
