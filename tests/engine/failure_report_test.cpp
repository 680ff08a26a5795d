// SPDX-License-Identifier: Apache-2.0
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "engine_fixture.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::FakeHost;
using testing::Wire;

// A failure that would leave a running monitor with no data, or send nothing: standard
// output and the System Log both say what went wrong.
class FailureReport : public testing::EngineFixture {
 protected:
  bool logged(const std::string& line) {
    return host_.pump_until([&] { return host_.count_lines(line) == 1; });
  }
  bool printed(const std::string& line) {
    return host_.pump_until([&] { return std::ranges::count(wire_.lines(), line) == 1; });
  }
  std::string everything() {
    return ::testing::PrintToString(wire_.lines()) + ::testing::PrintToString(host_.log_lines());
  }
};

TEST_F(FailureReport, AListenerThatCannotBindIsLogged) {
  struct Case {
    Protocol protocol;
    std::string printed;
    std::string logged;
  };
  const Case cases[] = {
      {Protocol::ArtNet, "[ArtNet] Bind Error: Cannot assign requested address",
       "Art-Net receiver could not listen on 192.0.2.1:" + std::to_string(wire_.artnet_port) +
           ": Cannot assign requested address"},
      {Protocol::sACN, "[sACN] Bind Error: Cannot assign requested address",
       "sACN receiver could not listen on 192.0.2.1:" + std::to_string(wire_.sacn_port) +
           ": Cannot assign requested address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(protocol_text(c.protocol));
    start("192.0.2.1", c.protocol);  // an address this machine does not have
    EXPECT_TRUE(printed(c.printed)) << everything();
    EXPECT_TRUE(logged(c.logged)) << everything();
    EXPECT_TRUE(engine_.is_running());
    engine_.stop_app();
  }
}

TEST_F(FailureReport, AFailedPollIsLogged) {
  SKIP_UNLESS_ISOLATED();  // with only loopback up there is no route for the broadcast
  Wire wire;
  auto options = wire.options();
  options.receivers.artnet.poll_target = {Ipv4Address{0xFFFFFFFFu}, wire.artnet_port};
  FakeHost host;
  LumivaneEngine engine(host, options);
  ASSERT_TRUE(engine.start_app("0.0.0.0", Protocol::ArtNet));
  ASSERT_TRUE(host.pump_until([&] {
    return std::ranges::count(wire.lines(),
                              "[ArtNet] Listening on 0.0.0.0:" + std::to_string(wire.artnet_port));
  }));
  // The receive thread says it listens a moment before the engine holds its receiver:
  // poll until a poll is really sent, once.
  ASSERT_TRUE(host.pump_until([&] {
    engine.send_poll();
    return host.count_lines("Sending ArtPoll...") > 0;
  }));
  EXPECT_EQ(std::ranges::count(wire.lines(), "[ArtNet] Poll Error: Network is unreachable"), 1);
  EXPECT_TRUE(
      host.pump_until([&] { return host.count_lines("ArtPoll could not be sent: Network is unreachable"); }));
}

// A link target that cannot be sent to is said in both places, and standard output never
// claims that binary mode started towards it.
TEST_F(FailureReport, AnUnusableLinkTargetIsLoggedAndPrinted) {
  struct Case {
    const char* name;
    LinkTarget target;
    std::string said;
  };
  const Case cases[] = {
      {"letter in the port", {"127.0.0.1", "90a0"},
       "External Link: port \"90a0\" is not a number; nothing is forwarded."},
      {"port beyond 16 bits", {"127.0.0.1", "65536"},
       "External Link: port 65536 is not between 1 and 65535; nothing is forwarded."},
      {"name that does not resolve", {"nowhere.invalid", "9000"},
       "External Link: target \"nowhere.invalid\" could not be resolved; nothing is forwarded."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wire wire;
    auto options = wire.options();
    options.resolve_link_target = [](const std::string&) { return std::optional<Ipv4Address>{}; };
    FakeHost host;
    host.set_link_target(c.target);
    LumivaneEngine engine(host, options);
    ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::ArtNet));
    EXPECT_TRUE(host.pump_until([&] { return host.count_lines(c.said) == 1; }))
        << ::testing::PrintToString(host.log_lines());
    EXPECT_TRUE(host.pump_until([&] { return std::ranges::count(wire.lines(), c.said) == 1; }))
        << ::testing::PrintToString(wire.lines());
    host.pump_until([] { return false; }, 50ms);  // a few passes, which must not start binary mode
    const auto lines = wire.lines();
    const auto link_lines = std::ranges::count_if(
        lines, [](const std::string& line) { return line.find("External Link") != std::string::npos; });
    EXPECT_EQ(link_lines, 1) << ::testing::PrintToString(lines);
    EXPECT_TRUE(engine.is_running());
  }
}

// The run's output sender cannot bind the chosen address (it has gone since the list was
// made): ArtDmx or E1.31 still leaves, from an address the system picks, and the operator is told.
TEST_F(FailureReport, AnOutputSenderThatCannotBindIsLoggedAndPrinted) {
  start("192.0.2.1", Protocol::ArtNet);  // no Art-Net listener whose socket the sender could share
  const std::string said =
      "Art-Net output could not bind to 192.0.2.1: Cannot assign requested address; ArtDmx leaves from an "
      "address the system chooses.";
  EXPECT_TRUE(logged(said)) << everything();
  EXPECT_TRUE(printed("[ArtNet] Sender Bind Error: Cannot assign requested address")) << everything();
  engine_.stop_app();

  start("192.0.2.1", Protocol::sACN);
  EXPECT_TRUE(logged("sACN output could not use 192.0.2.1: Cannot assign requested address; E1.31 leaves from "
                     "an address and interface the system chooses."))
      << everything();
  engine_.stop_app();
}

// A blackout while stopped makes a sender of its own, and says so too when it cannot bind.
TEST_F(FailureReport, AShortLivedSenderThatCannotBindIsLoggedAndPrinted) {
  engine_.do_uni_blackout(1, "192.0.2.1");
  EXPECT_TRUE(logged("Art-Net output could not bind to 192.0.2.1: Cannot assign requested address; ArtDmx "
                     "leaves from an address the system chooses."))
      << everything();
  EXPECT_TRUE(printed("[ArtNet] Sender Bind Error: Cannot assign requested address")) << everything();
  EXPECT_TRUE(logged("Blackout: Done."));
}

TEST_F(FailureReport, AnOutputSenderThatCannotBeMadeIsLogged) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizer runtime checks memory through a pipe of its own; with every descriptor
  // taken it reports sound objects as invalid.
  GTEST_SKIP() << "needs every file descriptor, which the sanitizer runtime also uses";
#endif
  // Every descriptor taken once the start worker has built the receiver and handed the
  // rest of START to the user-interface turn: the run's sender, made on that turn, finds
  // none. (Taken earlier, the worker's own sockets would fail instead.)
  ASSERT_TRUE(engine_.start_app("127.0.0.1", Protocol::ArtNet));
  const std::string listening = "[ArtNet] Listening on 127.0.0.1:" + std::to_string(wire_.artnet_port);
  const auto ready = [&] {
    return engine_.background_threads() == 0 && std::ranges::count(wire_.lines(), listening) == 1;
  };
  for (int i = 0; i < 400 && !ready(); ++i) {
    std::this_thread::sleep_for(5ms);  // the start worker runs on its own; nothing to pump yet
  }
  ASSERT_TRUE(ready()) << everything();
  ASSERT_FALSE(engine_.is_running()) << "the start's user-interface turn has not run yet";
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit lowered = original;
  lowered.rlim_cur = std::min<rlim_t>(original.rlim_cur, 512);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
  host_.pump_until([&] { return engine_.is_running(); });
  for (const int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &original);
  EXPECT_TRUE(printed("[ArtNet] Sender Error: Too many open files")) << everything();
  EXPECT_TRUE(
      logged("Art-Net output could not be opened on 127.0.0.1: Too many open files; the generator, "
             "blackout and highlight send nothing in this run."))
      << everything();
}

// A name server that never answers: STOP and close do not wait for it, and a STOP and
// START look the name up only once.
TEST(LinkTargetLookup, NeverHoldsUpCloseAndIsNotRepeatedWhileUnderWay) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int lookups = 0;
  };
  auto gate = std::make_shared<Gate>();
  std::atomic<bool> engine_gone{false};
  std::atomic<bool> gave_up{false};
  // Should the engine wait for the look-up after all, the gate opens in the end so that
  // the test fails instead of hanging.
  std::thread watchdog([&] {
    for (int i = 0; i < 3000 && !engine_gone; ++i) std::this_thread::sleep_for(10ms);
    if (engine_gone) return;
    gave_up = true;
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->changed.notify_all();
  });
  {
    Wire wire;
    auto options = wire.options();
    options.resolve_link_target = [gate](const std::string&) -> std::optional<Ipv4Address> {
      std::unique_lock lock(gate->mutex);
      ++gate->lookups;
      gate->changed.notify_all();
      gate->changed.wait(lock, [&] { return gate->open; });
      return parse_ipv4("127.0.0.1");
    };
    FakeHost host;
    host.set_link_target({"silent.example", "9000"});
    LumivaneEngine engine(host, options);
    for (int run = 0; run < 3; ++run) {
      ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::ArtNet));
      ASSERT_TRUE(host.pump_until([&] { return engine.is_running(); }));
      {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, 5s, [&] { return gate->lookups > 0; }));
      }
      engine.stop_app();
    }
    ASSERT_TRUE(engine.start_app("127.0.0.1", Protocol::ArtNet));
    ASSERT_TRUE(host.pump_until([&] { return engine.is_running(); }));
  }  // the engine closes here, with the look-up still blocked
  engine_gone = true;
  watchdog.join();
  EXPECT_FALSE(gave_up) << "closing waited for the look-up";
  const std::lock_guard lock(gate->mutex);
  EXPECT_EQ(gate->lookups, 1);
  gate->open = true;
  gate->changed.notify_all();
}

}  // namespace
}  // namespace lumivane
