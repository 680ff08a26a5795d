// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "engine/engine_host.h"

namespace lumivane {

// A host that swallows everything: the benchmarks have no window.
class SilentHost final : public EngineHost {
 public:
  void post(std::function<void()>) override {}
  void post_after(std::chrono::milliseconds, std::function<void()>) override {}
  void log(const std::string&) override {}
  void show_running(bool) override {}
  void start_refresh_cycle() override {}
  LinkTarget link_target() override { return {"127.0.0.1", "9"}; }
};

}  // namespace lumivane
