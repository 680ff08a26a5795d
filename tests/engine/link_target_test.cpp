// SPDX-License-Identifier: Apache-2.0
#include "engine/link_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// A name server the test answers by hand: each look-up waits until its name is released.
class HandAnsweredNames {
 public:
  LinkTargetResolver::Lookup lookup() {
    return [this](const std::string& name) -> std::optional<Ipv4Address> {
      std::unique_lock lock(mutex_);
      asked_.push_back(name);
      changed_.notify_all();
      changed_.wait(lock, [&] { return std::ranges::count(released_, name) > 0; });
      return name == "known.example" ? parse_ipv4("10.0.0.9") : std::nullopt;
    };
  }
  void release(const std::string& name) {
    const std::lock_guard lock(mutex_);
    released_.push_back(name);
    changed_.notify_all();
  }
  std::vector<std::string> asked() {
    const std::lock_guard lock(mutex_);
    return asked_;
  }
  bool wait_asked(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return asked_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> asked_;
  std::vector<std::string> released_;
};

bool settles(const std::shared_ptr<const PendingAddress>& pending) {
  for (int i = 0; i < 1000 && !pending->answer(); ++i) std::this_thread::sleep_for(5ms);
  return pending->answer().has_value();
}

// A look-up that throws leaves the name unresolved, and says why on standard output.
TEST(LinkTargetResolver, ALookupThatFailsSaysSo) {
  ::testing::internal::CaptureStdout();
  LinkTargetResolver resolver([](const std::string&) -> std::optional<Ipv4Address> {
    throw std::runtime_error("resolver library gone");
  });
  const auto pending = resolver.resolve("show-pc");
  const bool settled = settles(pending);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(settled);
  EXPECT_EQ(*pending->answer(), std::nullopt);
  EXPECT_NE(printed.find("[System] Look-up of the link target 'show-pc' failed: resolver library gone; it counts "
                         "as finding nothing\n"),
            std::string::npos)
      << printed;
}

TEST(LinkTargetResolver, DottedAddressesNeedNoLookup) {
  auto names = std::make_shared<HandAnsweredNames>();
  LinkTargetResolver resolver(names->lookup());
  const auto pending = resolver.resolve("127.0.0.1");
  ASSERT_TRUE(pending->answer().has_value());
  EXPECT_EQ(*pending->answer(), parse_ipv4("127.0.0.1"));
  EXPECT_TRUE(names->asked().empty());
}

TEST(LinkTargetResolver, OneLookupAtATimeSharedByTheSameName) {
  auto names = std::make_shared<HandAnsweredNames>();
  LinkTargetResolver resolver(names->lookup());
  const auto first = resolver.resolve("known.example");
  ASSERT_TRUE(names->wait_asked(1));
  const auto again = resolver.resolve("known.example");  // a STOP and START meanwhile
  const auto other = resolver.resolve("gone.example");
  const auto latest = resolver.resolve("other.example");  // replaces gone.example in the queue
  EXPECT_EQ(first, again);
  EXPECT_FALSE(first->answer().has_value());
  EXPECT_EQ(names->asked(), std::vector<std::string>{"known.example"});

  names->release("known.example");
  ASSERT_TRUE(settles(first));
  EXPECT_EQ(*first->answer(), parse_ipv4("10.0.0.9"));
  ASSERT_TRUE(names->wait_asked(2));
  names->release("other.example");
  ASSERT_TRUE(settles(latest));
  EXPECT_EQ(*latest->answer(), std::nullopt) << "does not resolve";
  EXPECT_EQ(names->asked(), (std::vector<std::string>{"known.example", "other.example"}));
  EXPECT_FALSE(other->answer().has_value()) << "abandoned with its run";

  const auto fresh = resolver.resolve("known.example");  // a later run asks again
  ASSERT_TRUE(names->wait_asked(3));
  names->release("known.example");
  EXPECT_TRUE(settles(fresh));
}

}  // namespace
}  // namespace lumivane
