// SPDX-License-Identifier: Apache-2.0
// The window's thread never holds the run's lock across a file operation or a thread
// join: another thread that needs the lock meanwhile (a viewer asking for its group, the
// receive thread logging a new device) is answered while the slow call is still under way.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "engine_fixture.h"

namespace lumivane::testing {
namespace {

class WindowThreadLocks : public ::testing::Test {
 protected:
  Wire wire_;
  FakeHost host_;
  std::unique_ptr<LumivaneEngine> engine_;
  std::vector<std::thread> askers_;

  // The askers are answered at the latest once the slow call under test is over.
  void TearDown() override {
    for (auto& asker : askers_) asker.join();
  }

  // Asks `question` on a thread of its own and says whether it was answered within two
  // seconds. The thread is joined at the end of the test, so a lock held across the
  // slow call fails the test instead of hanging it.
  template <typename Question>
  bool answered_meanwhile(Question question) {
    const auto answered = std::make_shared<std::promise<void>>();
    auto answer = answered->get_future();
    askers_.emplace_back([answered, question] {
      question();
      answered->set_value();
    });
    return answer.wait_for(2s) == std::future_status::ready;
  }

  void make_engine(EngineOptions options) {
    host_.set_link_target({"127.0.0.1", std::to_string(wire_.link.port())});
    engine_ = std::make_unique<LumivaneEngine>(host_, std::move(options));
  }
  void start() {
    ASSERT_TRUE(engine_->start_app("127.0.0.1", Protocol::ArtNet));
    // Running, and the start thread has put the receiver in place and ended.
    ASSERT_TRUE(host_.pump_until([&] { return engine_->is_running() && engine_->background_threads() == 1; }));
  }
};

TEST_F(WindowThreadLocks, TheRecordingsFileIsMadeWithTheRunsLockFree) {
  std::atomic<bool> asked{false};
  bool answered = false;
  EngineOptions options = wire_.options();
  options.open_recording = [&](const std::string& path, RecordingClock clock, FileSync sync) {
    // On the window's thread, as the file is made: a viewer's question needs the lock.
    answered = answered_meanwhile([&] { return engine_->group_membership(1); });
    asked = true;
    return RunRecording::start(path, clock, sync);
  };
  make_engine(std::move(options));
  start();
  const std::string path = ::testing::TempDir() + "/lumivane-window-locks.pcapng";
  std::remove(path.c_str());
  ASSERT_EQ(engine_->start_recording(path), std::nullopt);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(answered) << "the run's lock was held while the file was made";
  engine_->stop_app();
  ASSERT_TRUE(host_.pump_until([&] { return engine_->recording_outcome().has_value(); }, 10s));
  std::remove(path.c_str());
}

TEST_F(WindowThreadLocks, StopJoinsTheReceiveThreadWithTheRunsLockFree) {
  std::atomic<bool> stopping{false};
  std::atomic<bool> answered{false};
  std::atomic<bool> asked{false};
  // The receive thread, handling the first reply of a node, waits until STOP is joining it and
  // then needs the lock (the groups it would join).
  host_.set_log_hook([&](const std::string& line) {
    if (line.rfind("New Device:", 0) != 0 || asked.exchange(true)) return;
    for (int i = 0; i < 200 && !stopping; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);  // STOP is in its join by now
    answered = answered_meanwhile([&] { return engine_->viewed_universes(); });
  });
  make_engine(wire_.options());
  start();
  for (int i = 0; i < 200 && !asked; ++i) {
    send_to_loopback(wire_.artnet_port, peer_packet("artpollreply_oem0431"));  // a node answering a poll
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(asked) << "the receive thread logged no new device";
  stopping = true;
  engine_->stop_app();
  EXPECT_TRUE(answered) << "the run's lock was held while the receive thread was joined";
}

}  // namespace
}  // namespace lumivane::testing
