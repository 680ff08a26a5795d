// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "network/udp_socket.h"

namespace lumivane::testing {

struct Collected {
  std::vector<std::uint8_t> bytes;
  std::uint16_t source_port = 0;
};

// A loopback listener read by a thread of its own from the moment it is made, so that
// nothing is lost to a full receive queue however long the sender keeps going. Tests
// read the datagrams in arrival order, which on loopback is sending order.
class DatagramCollector {
 public:
  // Keeps the first `keep_bytes` bytes of each datagram, for runs too long to keep all,
  // with a receive queue of `queue_bytes` for bursts faster than the reader.
  explicit DatagramCollector(std::size_t keep_bytes = 70000, int queue_bytes = 8 * 1024 * 1024)
      : keep_bytes_(keep_bytes) {
    socket_.request_receive_buffer(queue_bytes);
    socket_.bind({*parse_ipv4("127.0.0.1"), 0});
    port_ = socket_.local_endpoint().port;
    reader_ = std::thread([this] { read(); });
  }
  ~DatagramCollector() {
    keep_reading_.store(false);
    reader_.join();
  }
  DatagramCollector(const DatagramCollector&) = delete;
  DatagramCollector& operator=(const DatagramCollector&) = delete;

  std::uint16_t port() const { return port_; }

  std::size_t count() const {
    const std::lock_guard lock(mutex_);
    return collected_.size();
  }
  std::vector<Collected> all() const {
    const std::lock_guard lock(mutex_);
    return collected_;
  }
  // Datagrams the system dropped because the queue was full (from /proc/net/udp). Without
  // the privilege to enlarge the queue, a long burst can overrun the reader.
  std::uint64_t dropped() const {
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // headings
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", static_cast<unsigned>(port_));
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, field, last;
      fields >> slot >> local;
      if (!local.ends_with(port)) continue;
      while (fields >> field) last = field;  // drops is the last column
      return std::stoull(last);
    }
    return 0;
  }

  // Waits until at least `n` datagrams arrived; false when they did not within `timeout`.
  bool wait_for_count(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    return wait_until([n](const std::vector<Collected>& all) { return all.size() >= n; }, timeout);
  }
  // Waits until what arrived so far satisfies `done`; false when it did not within `timeout`.
  bool wait_until(const std::function<bool(const std::vector<Collected>&)>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      {
        const std::lock_guard lock(mutex_);
        if (done(collected_)) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Waits until nothing has arrived for `quiet`, then answers everything.
  std::vector<Collected> settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) const {
    std::size_t seen = count();
    while (true) {
      std::this_thread::sleep_for(quiet);
      const std::size_t now = count();
      if (now == seen) return all();
      seen = now;
    }
  }

 private:
  void read() {
    std::vector<std::uint8_t> buffer(70000);
    while (keep_reading_.load()) {
      pollfd wait{socket_.native_handle(), POLLIN, 0};
      if (::poll(&wait, 1, 20) <= 0) continue;
      ReceivedDatagram datagram;
      while (!socket_.try_receive(buffer, datagram)) {
        const std::size_t kept = std::min(datagram.size, keep_bytes_);
        Collected one{{buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept)},
                      datagram.source_port};
        const std::lock_guard lock(mutex_);
        collected_.push_back(std::move(one));
      }
    }
  }

  const std::size_t keep_bytes_;
  UdpSocket socket_;
  std::uint16_t port_ = 0;
  std::atomic<bool> keep_reading_{true};
  mutable std::mutex mutex_;
  std::vector<Collected> collected_;
  std::thread reader_;
};

}  // namespace lumivane::testing
