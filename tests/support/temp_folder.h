// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace lumivane::testing {

// A folder of a test's own under the system's temporary folder, removed with everything in
// it when the test ends.
class TempFolder {
 public:
  explicit TempFolder(std::string_view stem) {
    // As mkdtemp names and makes it, on every system: a folder that did not exist before.
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<int> letter(0, sizeof(LETTERS) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "lumivane-" + std::string(stem) + "-";
      for (int i = 0; i < 6; ++i) name += LETTERS[letter(entropy)];
      const auto candidate = std::filesystem::temp_directory_path() / name;
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
        path_ = candidate;
        return;
      }
    }
    ADD_FAILURE() << "no temporary folder";
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the folder.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace lumivane::testing
