// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string_view>

namespace lumivane {

// Where the program's asset files are looked up: the folder of the executable when an
// `assets` folder sits beside it (a build tree, the Windows folder), else `../share/lumivane`
// from it (an installed program), else `../Resources` (a macOS bundle), else the current
// working directory.
std::filesystem::path resource_base();

// The same rule for a given executable folder, so that each branch can be tested.
std::filesystem::path resource_base_for(const std::filesystem::path& executable_dir);

std::filesystem::path resource_path(std::string_view relative_path);

// The running program's file as the system knows it (executable_path.cpp, and one for each
// other system); empty when it cannot say.
std::filesystem::path executable_path();

}  // namespace lumivane
