// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "network/udp_socket.h"

namespace lumivane {

// The answer to one look-up of the link's target address, filled in by the look-up's
// thread and read by the link thread at each pass.
class PendingAddress {
 public:
  explicit PendingAddress(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // Nothing while the look-up runs; then the address, or nothing inside when the name
  // does not resolve.
  std::optional<std::optional<Ipv4Address>> answer() const;
  void settle(std::optional<Ipv4Address> address);

 private:
  const std::string name_;
  mutable std::mutex mutex_;
  bool settled_ = false;
  std::optional<Ipv4Address> address_;
};

// Looks up the link's target off the link thread. A name look-up cannot be interrupted,
// and with a name server that never answers it blocks for many seconds; the link thread
// must still end at once on STOP and close. So the look-up runs on a thread of its own,
// detached: it holds what it writes to, and nobody waits for it. At most one look-up runs
// at a time, so STOP and START while a name server is silent never stack them: the same
// name shares the look-up under way, and another name waits for it to end (only the
// latest waiting name is kept; an earlier one belonged to a run that has ended).
class LinkTargetResolver {
 public:
  using Lookup = std::function<std::optional<Ipv4Address>(const std::string& name)>;
  explicit LinkTargetResolver(Lookup lookup);

  // Any thread. A dotted address is answered at once, without a look-up.
  std::shared_ptr<const PendingAddress> resolve(const std::string& name);

 private:
  struct Shared {
    Lookup lookup;
    std::mutex mutex;
    std::shared_ptr<PendingAddress> running;  // the look-up under way
    std::shared_ptr<PendingAddress> waiting;  // the next one
  };
  static void run_lookups(const std::shared_ptr<Shared>& shared);

  std::shared_ptr<Shared> shared_;
};

}  // namespace lumivane
