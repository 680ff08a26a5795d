// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace lumivane {

// Puts what was written to a file descriptor on the disk: 0, or the error number. fsync
// unless a test stands in a slow or failing disk.
using FileSync = std::function<int(int descriptor)>;
int sync_to_disk(int descriptor);

// Gives the file `from` the name `to`, never replacing a file: where one has that name,
// the name numbered ("show-2.pcapng", up to 99). The name given, or the error number.
std::variant<std::string, int> rename_beside(const std::string& from, const std::string& to);

// A file written whole or not at all: bytes go to a hidden temporary file beside the
// target (".show.pcapng.XXXXXX"), which takes the target's name only when finished. A
// target that exists is never replaced, and a file whose writing failed never appears
// under the target's name. The temporary is locked while its writer has it open,
// so that another process, or a later run after a crash, can tell whether its writer is
// gone (interrupted_recordings.h).
class CaptureFile {
 public:
  // The file, or in words why it cannot be made (folder missing or not writable, name taken).
  static std::variant<std::unique_ptr<CaptureFile>, std::string> create(const std::string& path,
                                                                       FileSync sync = sync_to_disk);
  ~CaptureFile();  // removes the temporary file unless finished
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Appends all of `bytes`, or nothing beyond what fitted: false once the disk refused
  // (failure() says why; the bytes written before stay).
  bool append(std::span<const std::uint8_t> bytes);
  // Cuts the file back to `size` bytes (to the end of its last whole block after a failure).
  bool cut_to(std::uint64_t size);
  // Puts what was appended so far on the disk (fdatasync), so that a power cut keeps it;
  // an error is not a failure of the file, which goes on.
  void flush_to_disk();
  // Writes the file to disk and gives it the target's name (or, when a file took that
  // name meanwhile, the name numbered: "show-2.pcapng"; path() tells); the reason in words
  // when that failed, the temporary file then removed.
  std::optional<std::string> finish();

  std::uint64_t size() const { return size_; }
  const std::optional<std::string>& failure() const { return failure_; }
  const std::string& path() const { return path_; }

 private:
  CaptureFile(std::string path, std::string temporary, int descriptor, FileSync sync);
  void fail(const std::string& what, int error);
  int close_descriptor(int error);

  std::string path_;
  std::string temporary_;
  int descriptor_ = -1;
  FileSync sync_;
  std::uint64_t size_ = 0;
  bool finished_ = false;
  std::optional<std::string> failure_;
};

}  // namespace lumivane
