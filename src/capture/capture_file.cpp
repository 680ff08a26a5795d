// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lumivane {
namespace {

std::string why(int error) { return std::strerror(error); }

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives `from` the name `to` unless `to` exists. renameat2 does it in one step where the
// file system supports it; elsewhere a hard link refuses an existing name as well.
int rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// "show.pcapng" as "show-2.pcapng".
std::string numbered(const std::string& path, int number) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const auto stem_end = has_extension ? dot : path.size();
  return path.substr(0, stem_end) + "-" + std::to_string(number) + path.substr(stem_end);
}

}  // namespace

int sync_to_disk(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : errno; }

std::variant<std::unique_ptr<CaptureFile>, std::string> CaptureFile::create(const std::string& path, FileSync sync) {
  if (path.empty() || path.back() == '/') return std::string("No file name given");
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return path + " already exists; choose another name";
  const std::string folder = folder_of(path);
  std::string pattern = folder + "/." + name_of(path) + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (descriptor < 0) return "Cannot write in " + folder + ": " + why(errno);
  return std::unique_ptr<CaptureFile>(new CaptureFile(path, buffer.data(), descriptor, std::move(sync)));
}

CaptureFile::CaptureFile(std::string path, std::string temporary, int descriptor, FileSync sync)
    : path_(std::move(path)), temporary_(std::move(temporary)), descriptor_(descriptor), sync_(std::move(sync)) {
  // mkostemp makes the file 0600; a recording is as readable as any file the user saves.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor_, 0666 & ~mask);
}

CaptureFile::~CaptureFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!finished_) ::unlink(temporary_.c_str());
}

void CaptureFile::fail(const std::string& what, int error) {
  if (!failure_) failure_ = what + " " + path_ + ": " + why(error);
}

bool CaptureFile::append(std::span<const std::uint8_t> bytes) {
  if (failure_ || finished_) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write", errno);
      return false;
    }
    size_ += static_cast<std::uint64_t>(written);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool CaptureFile::cut_to(std::uint64_t size) {
  if (finished_ || size > size_) return false;
  if (::ftruncate(descriptor_, static_cast<off_t>(size)) != 0 ||
      ::lseek(descriptor_, static_cast<off_t>(size), SEEK_SET) < 0) {
    fail("Cannot shorten", errno);
    return false;
  }
  size_ = size;
  return true;
}

std::optional<std::string> CaptureFile::finish() {
  if (finished_) return std::nullopt;
  int error = sync_(descriptor_);
  if (::close(descriptor_) != 0 && error == 0) error = errno;
  descriptor_ = -1;
  if (error == 0) error = rename_without_replacing(temporary_, path_);
  // A file took the name while recording: the recording goes beside it, not lost.
  for (int attempt = 2; error == EEXIST && attempt < 100; ++attempt) {
    const std::string other = numbered(path_, attempt);
    error = rename_without_replacing(temporary_, other);
    if (error == 0) path_ = other;
  }
  if (error != 0) {
    ::unlink(temporary_.c_str());
    return "Cannot save " + path_ + ": " + why(error);
  }
  finished_ = true;
  return std::nullopt;
}

}  // namespace lumivane
