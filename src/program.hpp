#pragma once

#include <string_view>

#include "dialogue/dialogue.hpp"
#include "platform/system_console.hpp"

namespace torvikan {

// The program: the dialogue on the process's standard streams. When the
// dialogue stops it says why on standard error and ends the process with a
// failure status.
[[noreturn]] void run_dialogue();

// What to write when the dialogue has stopped, `reason` being the system's
// words for a failed read or write. Input that ends is the normal way out
// and gets no words. A dialogue stopped at a prompt may leave the cursor on
// the prompt's line, so that line is ended where the user sees it: on
// standard error when that is the same terminal, else on standard output.
// A file or pipe never gets a line end of its own, but a message into the
// same file or pipe as the prompt starts on a line of its own.
stop_message compose_stop_message(dialogue_end end, const output_streams& streams,
                                  std::string_view reason);

}  // namespace torvikan
