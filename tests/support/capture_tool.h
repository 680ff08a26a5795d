// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "network/udp_socket.h"

namespace lumivane::testing {

// A capture tool (dumpcap, tshark) writing the file `path` as `command` asks, its standard
// error in `path`.log; ended with SIGINT, on which it writes out what it holds, at stop()
// or when it goes out of scope.
class CaptureTool {
 public:
  CaptureTool(std::string path, std::vector<std::string> command);
  ~CaptureTool() { stop(); }
  CaptureTool(const CaptureTool&) = delete;
  CaptureTool& operator=(const CaptureTool&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& path() const { return path_; }
  std::string log() const;
  void stop();

 private:
  std::string path_;
  std::string log_;
  pid_t pid_ = -1;
};

// Whether the capture file holds a datagram to `port`: a file still being written reads as
// damaged at its end, and what comes before counts.
bool capture_holds(const std::string& path, std::uint16_t port);

// A capture tool says "Capturing on" before it catches anything, and writes its file out
// about twice a second: a probe datagram from `probe` to `target` every 100 ms until every
// file holds it, so that what is sent after is known to be caught. False if that does not
// happen within `timeout`.
bool probe_until_captured(const std::vector<std::string>& paths, UdpSocket& probe, Ipv4Endpoint target,
                          std::chrono::milliseconds timeout);

}  // namespace lumivane::testing
