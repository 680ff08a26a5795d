// SPDX-License-Identifier: Apache-2.0
#include "events/events_command.h"

#include "events/capture_events.h"

namespace lumivane {

int print_capture_events(const std::string& path, EventsForm form, std::FILE* out, std::FILE* err,
                         const std::vector<std::uint16_t>& ports) {
  auto found = ports.empty() ? events_of_capture(path) : events_of_capture(path, ports);
  if (const auto* refusal = std::get_if<std::string>(&found)) {
    std::fprintf(err, "lumivane: %s\n", refusal->c_str());
    return 2;
  }
  const auto& events = std::get<CaptureEvents>(found);
  if (form == EventsForm::Csv) std::fprintf(out, "%s\n", event_csv_header().c_str());
  for (const ShownEvent& shown : events.events) {
    const std::string line = form == EventsForm::Json  ? event_json(shown, events.clock)
                             : form == EventsForm::Csv ? event_csv_row(shown, events.clock)
                                                       : event_line(shown, events.clock);
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
  }
  if (events.dropped_events > 0) {
    std::fprintf(err, "lumivane: the first %llu events fell out of the store's bound and are not listed\n",
                 static_cast<unsigned long long>(events.dropped_events));
  }
  if (events.damage) std::fprintf(err, "lumivane: %s: events up to there are listed\n", events.damage->c_str());
  std::fflush(out);
  return 0;
}

}  // namespace lumivane
