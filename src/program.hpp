#pragma once

#include <string>
#include <string_view>

#include "dialogue/dialogue.hpp"

namespace torvikan {

// The program: the dialogue on the process's standard streams. When the
// dialogue stops it says why on standard error and ends the process with a
// failure status.
[[noreturn]] void run_dialogue();

// What to write on standard error when the dialogue has stopped, `reason`
// being the system's words for a failed read or write. Input that ends is
// the normal way out and gets no message; when `needs_fresh_line` (a
// terminal whose cursor may be on the line of the prompt the dialogue
// stopped at), a line end first moves what follows off that line.
std::string stop_message(dialogue_end end, bool needs_fresh_line, std::string_view reason);

}  // namespace torvikan
