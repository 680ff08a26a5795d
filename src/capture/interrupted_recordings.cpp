// SPDX-License-Identifier: Apache-2.0
#include "capture/interrupted_recordings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <variant>

#include "capture/capture_file.h"
#include "capture/pcapng_whole_blocks.h"

namespace lumivane {
namespace {

constexpr std::size_t SUFFIX = 7;  // ".XXXXXX"
constexpr std::array<std::uint8_t, 4> PCAPNG_START = {0x0A, 0x0D, 0x0D, 0x0A};
// The reads of the walk, most of a few bytes, served from a window of the file.
constexpr std::size_t WINDOW = 1 << 20;
constexpr time_t YOUNG_SECONDS = 10;

bool temporary_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Reads of a file through a window, so that walking a long recording's blocks costs few
// system calls.
class WindowedReader {
 public:
  explicit WindowedReader(int descriptor) : descriptor_(descriptor), window_(WINDOW) {}

  bool read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset < start_ || offset + into.size() > start_ + filled_) {
      const ssize_t got = ::pread(descriptor_, window_.data(), window_.size(), static_cast<off_t>(offset));
      if (got < 0) return false;
      start_ = offset;
      filled_ = static_cast<std::size_t>(got);
      if (into.size() > filled_) return false;
    }
    std::memcpy(into.data(), window_.data() + (offset - start_), into.size());
    return true;
  }

 private:
  int descriptor_;
  std::vector<std::uint8_t> window_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string why(int error) { return std::strerror(error); }

// One temporary, into `found` when it is an interrupted recording of this user's.
void recover(const std::string& folder, const std::string& name, const std::string& recording,
             InterruptedRecordings& found) {
  const std::string path = folder + "/" + name;
  const auto problem = [&](const std::string& what) { found.problems.push_back(what + " " + path + ": " + why(errno)); };
  Descriptor file{::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return;
  struct stat status {};
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return;
  // Its writer holds the lock as long as it lives.
  if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) return;
  std::array<std::uint8_t, 4> start{};
  const bool empty = status.st_size == 0;
  if (!empty && (::pread(file.fd, start.data(), start.size(), 0) != static_cast<ssize_t>(start.size()) ||
                 start != PCAPNG_START)) {
    return;  // not a recording's, whatever its name
  }
  WindowedReader reader(file.fd);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const WholeBlocks whole = whole_pcapng_blocks(
      size, [&](std::uint64_t offset, std::span<std::uint8_t> into) { return reader.read_at(offset, into); });
  if (!whole.readable) {
    // A writer takes its lock just after making the file and writes the head just after:
    // a young file without one may be a recording starting in another process.
    if (::time(nullptr) - status.st_mtime < YOUNG_SECONDS) return;
    if (::unlink(path.c_str()) != 0) return problem("Cannot remove");
    found.removed.push_back(path);
    return;
  }
  if (whole.bytes < size && ::ftruncate(file.fd, static_cast<off_t>(whole.bytes)) != 0) {
    return problem("Cannot cut to its whole blocks");
  }
  if (::fsync(file.fd) != 0) return problem("Cannot write to disk");
  const auto renamed = rename_beside(path, folder + "/" + interrupted_name(recording));
  if (const int* error = std::get_if<int>(&renamed)) {
    errno = *error;
    return problem("Cannot rename");
  }
  found.recovered.push_back({std::get<std::string>(renamed), whole.packets, size - whole.bytes});
}

}  // namespace

std::optional<std::string> recording_of_temporary(const std::string& file_name) {
  if (file_name.size() < 2 + SUFFIX || file_name[0] != '.') return std::nullopt;
  const std::size_t dot = file_name.size() - SUFFIX;
  if (file_name[dot] != '.' || !std::all_of(file_name.begin() + static_cast<std::ptrdiff_t>(dot) + 1,
                                            file_name.end(), temporary_letter)) {
    return std::nullopt;
  }
  return file_name.substr(1, dot - 1);
}

std::string interrupted_name(const std::string& recording_name) {
  const auto dot = recording_name.rfind('.');
  const auto stem_end = dot == std::string::npos || dot == 0 ? recording_name.size() : dot;
  return recording_name.substr(0, stem_end) + " (interrupted)" + recording_name.substr(stem_end);
}

InterruptedRecordings recover_interrupted_recordings_in(const std::string& folder) {
  InterruptedRecordings found;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return found;
  std::vector<std::pair<std::string, std::string>> temporaries;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (auto recording = recording_of_temporary(name)) temporaries.emplace_back(name, std::move(*recording));
  }
  std::ranges::sort(temporaries);
  for (const auto& [name, recording] : temporaries) recover(folder, name, recording, found);
  return found;
}

}  // namespace lumivane
