// SPDX-License-Identifier: Apache-2.0
// Windows has no search for recordings a killed run left behind yet: the POSIX search tells
// a live writer by its file lock (flock), which the Windows file calls do not take. A
// temporary left there stays, hidden, beside where the recording was going.
#include "capture/interrupted_recordings.h"

namespace lumivane {

InterruptedRecordings recover_interrupted_recordings_in(const std::string&) { return {}; }

}  // namespace lumivane
