// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/files.h"

namespace lumivane::files {
namespace {

// The program's paths are UTF-8; Windows' own calls take UTF-16.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

std::FILE* open_for_reading(const std::string& path) { return ::_wfopen(wide(path).c_str(), L"rbN"); }

bool exists(const std::string& path) { return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// Named as on other systems (".show.pcapng.x7Qa2z") and hidden the Windows way too.
std::variant<Temporary, int> create_hidden(const std::string& folder, const std::string& name) {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  std::uniform_int_distribution<int> letter(0, sizeof(LETTERS) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = folder + "/." + name + ".";
    for (int i = 0; i < 6; ++i) path += LETTERS[letter(entropy)];
    const int descriptor = ::_wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                    _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) {
      ::SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
      return Temporary{descriptor, path};
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int write_some(int descriptor, std::span<const std::uint8_t> bytes, std::size_t& written) {
  const auto count = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
  const int result = ::_write(descriptor, bytes.data(), count);
  if (result < 0) return errno;
  written = static_cast<std::size_t>(result);
  return 0;
}

int cut_to(int descriptor, std::uint64_t size) {
  if (const errno_t error = ::_chsize_s(descriptor, static_cast<__int64>(size))) return error;
  return ::_lseeki64(descriptor, static_cast<__int64>(size), SEEK_SET) < 0 ? errno : 0;
}

int sync(int descriptor) { return ::_commit(descriptor) == 0 ? 0 : errno; }

void flush_data(int descriptor) { ::_commit(descriptor); }

// The file is opened without sharing delete, which already keeps another process from
// taking it away while it is written.
void lock_exclusive(int) {}

const bool RENAMES_OPEN_FILES = false;

int close(int descriptor) { return ::_close(descriptor) == 0 ? 0 : errno; }

// MoveFileEx without MOVEFILE_REPLACE_EXISTING refuses a name that exists.
int rename_without_replacing(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return errno_of(::GetLastError());
  ::SetFileAttributesW(wide(to).c_str(), FILE_ATTRIBUTE_NORMAL);
  return 0;
}

void remove(const std::string& path) { ::DeleteFileW(wide(path).c_str()); }

}  // namespace lumivane::files
