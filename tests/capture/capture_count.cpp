// SPDX-License-Identifier: Apache-2.0
// capture_count FILE: reads a capture with the program's own reader, as a replay does, and
// prints how many Art-Net and sACN datagrams it holds ("datagrams N"); exits 1 when it
// cannot be read or is damaged, saying where.
#include <cstdio>
#include <string>

#include "capture/capture_file_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: capture_count FILE\n", stderr);
    return 2;
  }
  auto opened = lumivane::CaptureFileReader::open(argv[1]);
  if (auto* why = std::get_if<std::string>(&opened)) {
    std::fprintf(stderr, "%s\n", why->c_str());
    return 1;
  }
  auto& reader = *std::get<std::unique_ptr<lumivane::CaptureFileReader>>(opened);
  unsigned long long datagrams = 0;
  while (reader.next()) ++datagrams;
  std::printf("datagrams %llu\n", datagrams);
  if (reader.damage()) {
    std::fprintf(stderr, "damaged: %s\n", reader.damage()->c_str());
    return 1;
  }
  return 0;
}
