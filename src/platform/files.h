// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <variant>

// The file calls of the capture files, one set for each system (files_posix.cpp,
// windows/files_windows.cpp). Paths are UTF-8; errors are errno numbers, which
// std::strerror words.
namespace lumivane::files {

// Open for reading in binary, not inherited by programs this one starts; null with errno set.
std::FILE* open_for_reading(const std::string& path);
bool exists(const std::string& path);
// Where the path's last folder separator is, or npos.
std::size_t last_separator(const std::string& path);

struct Temporary {
  int descriptor = -1;
  std::string path;
};
// A new hidden file in `folder` named after `name`, open for writing, as readable as any
// file the user saves; or the error number.
std::variant<Temporary, int> create_hidden(const std::string& folder, const std::string& name);
// Writes what the system takes of `bytes` (interruptions retried): 0 with `written` set,
// or the error number.
int write_some(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& written);
// Cuts the file to `size` bytes and goes on writing there.
int cut_to(int descriptor, std::uint64_t size);
int sync(int descriptor);
// Puts the file's data on the disk, leaving what only describes it (cheaper than sync).
void flush_data(int descriptor);
// Locks the open file for this process until it is closed, however the process ends, where
// the system has such locks; another process can then tell the file's writer is alive.
void lock_exclusive(int descriptor);
// Whether a file still open for writing can be renamed (POSIX: yes; Windows: no).
extern const bool RENAMES_OPEN_FILES;
int close(int descriptor);
// Gives `from` the name `to` unless `to` exists (then EEXIST); a hidden file stops being
// hidden.
int rename_without_replacing(const std::string& from, const std::string& to);
void remove(const std::string& path);

}  // namespace lumivane::files
