// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"

namespace lumivane::files {

std::FILE* open_for_reading(const std::string& path) { return std::fopen(path.c_str(), "rbe"); }

bool exists(const std::string& path) {
  struct stat existing {};
  return ::stat(path.c_str(), &existing) == 0;
}

std::size_t last_separator(const std::string& path) { return path.rfind('/'); }

std::variant<Temporary, int> create_hidden(const std::string& folder, const std::string& name) {
  std::string pattern = folder + "/." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (descriptor < 0) return errno;
  // mkostemp makes the file 0600; a recording is as readable as any file the user saves.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  return Temporary{descriptor, buffer.data()};
}

int write_some(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& written) {
  for (;;) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count >= 0) {
      written = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int cut_to(int descriptor, std::uint64_t size) {
  if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0 ||
      ::lseek(descriptor, static_cast<off_t>(size), SEEK_SET) < 0) {
    return errno;
  }
  return 0;
}

int sync(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : errno; }

void flush_data(int descriptor) { ::fdatasync(descriptor); }

// flock, not fcntl's locks: those belong to the process and go with any descriptor of the
// file it closes, so a reader of the same file in this process would drop them.
void lock_exclusive(int descriptor) { ::flock(descriptor, LOCK_EX | LOCK_NB); }

const bool RENAMES_OPEN_FILES = true;

int close(int descriptor) { return ::close(descriptor) == 0 ? 0 : errno; }

// renameat2 does it in one step where the file system supports it; elsewhere a hard link
// refuses an existing name as well.
int rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

void remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace lumivane::files
