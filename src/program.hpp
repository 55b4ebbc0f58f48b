#pragma once

#include <array>
#include <string_view>

#include "dialogue/dialogue.hpp"
#include "platform/system_console.hpp"

namespace torvikan {

// The program: the dialogue on the process's standard streams. When the
// dialogue stops it says why on standard error and ends the process with a
// failure status.
[[noreturn]] void run_dialogue();

// What the program writes when it stops: pieces that point into constants
// and into the system's words, so that nothing is allocated on the way out.
struct stop_message {
    std::string_view on_output;                // a line end, or nothing
    std::array<std::string_view, 5> on_error;  // a line end, the message's line, both, or nothing
};

// What to write when the dialogue has stopped, `reason` being the system's
// words for a failed read or write. Input that ends is the normal way out
// and gets no words. A dialogue stopped at a prompt leaves the cursor on the
// prompt's line, so that line is ended where the user sees it: on standard
// error when that is the same terminal, else on standard output. A file or
// pipe never gets a line end of its own, but a message into the same file or
// pipe as the prompt starts on a line of its own.
stop_message compose_stop_message(dialogue_end end, const output_streams& streams,
                                  std::string_view reason);

// Where compose_stop_message ends the line that the dialogue left open, so
// that the user sees the message on a line of its own. A terminal that has
// ended the line itself needs nothing.
enum class line_end_place { nowhere, on_output, on_error };
line_end_place line_end_before_message(const output_streams& streams, bool line_open,
                                       bool has_message) noexcept;

}  // namespace torvikan
