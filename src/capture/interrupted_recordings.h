// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// A recording whose process ended before saving it (killed, crashed, the machine's power
// lost), made visible beside where it was going.
struct RecoveredRecording {
  std::string path;              // "show (interrupted).pcapng"
  std::uint64_t datagrams = 0;   // the whole packet blocks it holds
  std::uint64_t cut_bytes = 0;   // the torn end cut off
};

// What looking in a folder found.
struct InterruptedRecordings {
  std::vector<RecoveredRecording> recovered;
  std::vector<std::string> removed;   // temporaries that held not even a whole head
  std::vector<std::string> problems;  // in words, one per temporary that could not be recovered
};

// "show.pcapng" of the temporary ".show.pcapng.XXXXXX" (CaptureFile), or nothing when
// `file_name` is not one.
std::optional<std::string> recording_of_temporary(const std::string& file_name);
// "show.pcapng" as "show (interrupted).pcapng".
std::string interrupted_name(const std::string& recording_name);

// Looks in `folder` for recordings' temporaries whose writer is gone: regular files of this
// user, named as a temporary, beginning as pcapng, whose lock (CaptureFile) can be taken; a
// temporary being written, by this process or another, holds its lock and is left alone.
// Each found is cut to its whole blocks and renamed to its interrupted name (numbered when
// that is taken); one that holds no whole head is removed, as it holds nothing to read.
InterruptedRecordings recover_interrupted_recordings_in(const std::string& folder);

}  // namespace lumivane
