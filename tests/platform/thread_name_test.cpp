// SPDX-License-Identifier: Apache-2.0
#include "platform/thread_name.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <thread>

namespace lumivane {
namespace {

// The name the system shows for a thread that named itself `name`.
std::string shown_name(const char* name) {
  std::string shown;
  std::thread([&] {
    name_this_thread(name);
    char buffer[64] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    shown = buffer;
  }).join();
  return shown;
}

TEST(ThreadName, IsShownAndALongOneIsCutNotRefused) {
  EXPECT_EQ(shown_name("lv-receive"), "lv-receive");
  EXPECT_EQ(shown_name("lv-a-name-longer-than-the-system-keeps"), "lv-a-name-longe");
}

}  // namespace
}  // namespace lumivane
