// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace lumivane {

// UTF-8 text for showing a name that came from the network. The Unicode bidirectional
// embedding, override and isolate controls (U+202A–U+202E, U+2066–U+2069) are replaced by
// their code point written out, such as "[U+202E]": shown as they are, they reorder the
// characters around them, so a sender could make its name read differently from what it
// sent. Everything else is kept byte for byte.
std::string visible_text(std::string_view utf8);

}  // namespace lumivane
