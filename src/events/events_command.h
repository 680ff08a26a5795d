// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lumivane {

// How the events are written: lines of text, JSON objects, or a CSV table.
enum class EventsForm { Lines, Json, Csv };

// `lumivane --events [--json | --csv] FILE`: the capture's events on `out`, one a line in
// time order (after a header row in CSV); what went wrong on `err`. Answers the exit status:
// 0, or 2 for a file that cannot be read as a capture. Opens no socket and no window.
int print_capture_events(const std::string& path, EventsForm form, std::FILE* out, std::FILE* err,
                         const std::vector<std::uint16_t>& ports = {});

}  // namespace lumivane
