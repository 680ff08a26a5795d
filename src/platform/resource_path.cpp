// SPDX-License-Identifier: Apache-2.0
#include "platform/resource_path.h"

#include <system_error>

namespace lumivane {

namespace fs = std::filesystem;

fs::path resource_base_for(const fs::path& executable_dir) {
  std::error_code error;
  // Beside it (a build tree, the Windows folder), installed (bin/ and share/lumivane/), or
  // in a macOS bundle (Contents/MacOS/ and Contents/Resources/).
  for (const fs::path& candidate :
       {executable_dir, executable_dir / ".." / "share" / "lumivane", executable_dir / ".." / "Resources"}) {
    if (!candidate.empty() && fs::is_directory(candidate / "assets", error)) {
      return fs::weakly_canonical(candidate, error);
    }
  }
  return fs::absolute(fs::current_path(error), error);
}

fs::path resource_base() { return resource_base_for(executable_path().parent_path()); }

fs::path resource_path(std::string_view relative_path) { return resource_base() / relative_path; }

}  // namespace lumivane
