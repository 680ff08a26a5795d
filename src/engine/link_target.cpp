// SPDX-License-Identifier: Apache-2.0
#include "engine/link_target.h"

#include <string>
#include <system_error>
#include <utility>

#include "platform/detached_lookup.h"

namespace lumivane {

namespace {

std::string target_description(const std::string& name) { return "the link target '" + name + "'"; }

}  // namespace

std::optional<std::optional<Ipv4Address>> PendingAddress::answer() const {
  const std::lock_guard lock(mutex_);
  if (!settled_) return std::nullopt;
  return address_;
}

void PendingAddress::settle(std::optional<Ipv4Address> address) {
  const std::lock_guard lock(mutex_);
  settled_ = true;
  address_ = address;
}

LinkTargetResolver::LinkTargetResolver(Lookup lookup) : shared_(std::make_shared<Shared>()) {
  shared_->lookup = std::move(lookup);
}

std::shared_ptr<const PendingAddress> LinkTargetResolver::resolve(const std::string& name) {
  auto pending = std::make_shared<PendingAddress>(name);
  if (const auto dotted = parse_ipv4(name)) {
    pending->settle(dotted);
    return pending;
  }
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->running && shared_->running->name() == name) return shared_->running;
    if (shared_->running) {
      if (!shared_->waiting || shared_->waiting->name() != name) shared_->waiting = pending;
      return shared_->waiting;
    }
    shared_->running = pending;
  }
  try {
    run_detached_lookup([shared = shared_] { run_lookups(shared); });
  } catch (const std::system_error&) {
    // No thread for the look-up: the name counts as not resolving, and the next call tries again.
    report_lookup_failure(target_description(name));
    const std::lock_guard lock(shared_->mutex);
    shared_->running.reset();
    pending->settle(std::nullopt);
    if (shared_->waiting) std::exchange(shared_->waiting, nullptr)->settle(std::nullopt);
  }
  return pending;
}

void LinkTargetResolver::run_lookups(const std::shared_ptr<Shared>& shared) {
  std::shared_ptr<PendingAddress> pending;
  {
    const std::lock_guard lock(shared->mutex);
    pending = shared->running;
  }
  while (pending) {
    std::optional<Ipv4Address> address;
    try {
      address = shared->lookup(pending->name());
    } catch (...) {
      // A look-up that fails in any way leaves the name unresolved, as a failed answer would.
      report_lookup_failure(target_description(pending->name()));
    }
    pending->settle(address);
    const std::lock_guard lock(shared->mutex);
    shared->running = std::exchange(shared->waiting, nullptr);
    pending = shared->running;
  }
}

}  // namespace lumivane
