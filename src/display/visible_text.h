// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace lumivane {

// Text for showing anything that came from outside the program: a name or report from the
// network, a file's path or comment. What the text holds is shown, never done:
// - the C0 controls and DEL (TAB, CR, LF and ESC among them) become their Control Pictures
//   (U+2400..U+2421), so a name keeps to its line and cannot drive a terminal;
// - the characters that are invisible or move other text are written out as their code
//   point, such as "[U+202E]": the C1 controls, the bidirectional embeddings, overrides,
//   isolates and marks (shown as they are, a sender's name could read differently from what
//   it sent), zero-width characters, line and paragraph separators, the byte order mark and
//   the tag characters;
// - each ill-formed UTF-8 sequence becomes one U+FFFD.
// Everything else is kept byte for byte. Applying it twice gives what applying it once did.
std::string visible_text(std::string_view utf8);

// A cell of tab-separated text for a spreadsheet: the visible form of `text`, with a leading
// apostrophe when it begins with '=', '+', '-' or '@' (or TAB or CR), which a spreadsheet
// would take for the start of a formula; a dash alone is left as it is.
std::string spreadsheet_cell(std::string_view text);

}  // namespace lumivane
