// SPDX-License-Identifier: Apache-2.0
#include "platform/resource_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace lumivane {
namespace {

namespace fs = std::filesystem;

class ResourceBase : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("lumivane-res-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(ResourceBase, PrefersAssetsBesideTheExecutable) {
  fs::create_directories(root_ / "bin" / "assets");
  EXPECT_EQ(resource_base_for(root_ / "bin"), fs::canonical(root_ / "bin"));
}

TEST_F(ResourceBase, FindsAnInstalledShareFolder) {
  fs::create_directories(root_ / "share" / "lumivane" / "assets");
  EXPECT_EQ(resource_base_for(root_ / "bin"), fs::canonical(root_ / "share" / "lumivane"));
}

TEST_F(ResourceBase, FindsTheResourcesOfAMacBundle) {
  fs::create_directories(root_ / "Resources" / "assets");
  EXPECT_EQ(resource_base_for(root_ / "bin"), fs::canonical(root_ / "Resources"));
}

TEST_F(ResourceBase, FallsBackToTheWorkingDirectory) {
  EXPECT_EQ(resource_base_for(root_ / "bin"), fs::current_path());
  EXPECT_EQ(resource_base_for({}), fs::current_path());
}

}  // namespace
}  // namespace lumivane
