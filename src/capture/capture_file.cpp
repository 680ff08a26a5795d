// SPDX-License-Identifier: Apache-2.0
#include "capture/capture_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace lumivane {
namespace {

std::string why(int error) { return std::strerror(error); }

std::string folder_of(const std::string& path) {
  const auto slash = files::last_separator(path);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = files::last_separator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "show.pcapng" as "show-2.pcapng".
std::string numbered(const std::string& path, int number) {
  const auto slash = files::last_separator(path);
  const auto dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const auto stem_end = has_extension ? dot : path.size();
  return path.substr(0, stem_end) + "-" + std::to_string(number) + path.substr(stem_end);
}

}  // namespace

std::variant<std::string, int> rename_beside(const std::string& from, const std::string& to) {
  int error = files::rename_without_replacing(from, to);
  if (error == 0) return to;
  for (int attempt = 2; error == EEXIST && attempt < 100; ++attempt) {
    const std::string other = numbered(to, attempt);
    error = files::rename_without_replacing(from, other);
    if (error == 0) return other;
  }
  return error;
}

int sync_to_disk(int descriptor) { return files::sync(descriptor); }

std::variant<std::unique_ptr<CaptureFile>, std::string> CaptureFile::create(const std::string& path, FileSync sync) {
  if (path.empty() || files::last_separator(path) == path.size() - 1) return std::string("No file name given");
  if (files::exists(path)) return path + " already exists; choose another name";
  const std::string folder = folder_of(path);
  auto created = files::create_hidden(folder, name_of(path));
  if (const int* error = std::get_if<int>(&created)) return "Cannot write in " + folder + ": " + why(*error);
  auto& temporary = std::get<files::Temporary>(created);
  // Held until the descriptor closes, by the system, whichever way this process ends. A
  // file system without locks still records; its temporaries are then never taken for
  // interrupted ones, whose lock must be taken first.
  files::lock_exclusive(temporary.descriptor);
  return std::unique_ptr<CaptureFile>(
      new CaptureFile(path, std::move(temporary.path), temporary.descriptor, std::move(sync)));
}

CaptureFile::CaptureFile(std::string path, std::string temporary, int descriptor, FileSync sync)
    : path_(std::move(path)), temporary_(std::move(temporary)), descriptor_(descriptor), sync_(std::move(sync)) {}

CaptureFile::~CaptureFile() {
  if (descriptor_ >= 0) files::close(descriptor_);
  if (!finished_) files::remove(temporary_);
}

void CaptureFile::fail(const std::string& what, int error) {
  if (!failure_) failure_ = what + " " + path_ + ": " + why(error);
}

bool CaptureFile::append(std::span<const std::uint8_t> bytes) {
  if (failure_ || finished_) return false;
  while (!bytes.empty()) {
    std::size_t written = 0;
    if (const int error = files::write_some(descriptor_, bytes, written)) {
      fail("Cannot write", error);
      return false;
    }
    size_ += written;
    bytes = bytes.subspan(written);
  }
  return true;
}

bool CaptureFile::cut_to(std::uint64_t size) {
  if (finished_ || size > size_) return false;
  if (const int error = files::cut_to(descriptor_, size)) {
    fail("Cannot shorten", error);
    return false;
  }
  size_ = size;
  return true;
}

void CaptureFile::flush_to_disk() {
  if (descriptor_ >= 0 && !finished_) files::flush_data(descriptor_);
}

// Closes the file once; the first error stands.
int CaptureFile::close_descriptor(int error) {
  if (descriptor_ < 0) return error;
  const int closed = files::close(descriptor_);
  descriptor_ = -1;
  return error != 0 ? error : closed;
}

std::optional<std::string> CaptureFile::finish() {
  if (finished_) return std::nullopt;
  int error = sync_(descriptor_);
  // Where the system allows it the file is renamed while still open, so still locked: a
  // temporary whose lock can be taken is then never one about to be saved.
  if (!files::RENAMES_OPEN_FILES) error = close_descriptor(error);
  if (error == 0) {
    // A file took the name while recording: the recording goes beside it, not lost.
    const auto renamed = rename_beside(temporary_, path_);
    if (const auto* saved = std::get_if<std::string>(&renamed)) {
      path_ = *saved;
    } else {
      error = std::get<int>(renamed);
    }
  }
  if (error != 0) files::remove(temporary_);
  if (files::RENAMES_OPEN_FILES) {
    const bool named = error == 0;
    error = close_descriptor(error);
    // Synced and named, so the file is whole; the name is taken back all the same, as a
    // file whose saving failed never shows under it.
    if (named && error != 0) files::remove(path_);
  }
  if (error != 0) return "Cannot save " + path_ + ": " + why(error);
  finished_ = true;
  return std::nullopt;
}

}  // namespace lumivane
