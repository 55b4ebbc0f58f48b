#pragma once

#include <initializer_list>
#include <string_view>

#include "console/console.hpp"

namespace torvikan {

// What each platform supplies, in platform/posix/ or platform/windows/; the
// rest of the program is the same everywhere.

// What the process's standard output and standard error are, as far as the
// line of the prompt the dialogue stopped at goes.
struct output_streams {
    // A terminal or console shows standard output.
    bool output_on_terminal = false;
    // Standard error is the very terminal, file or pipe of standard output.
    bool error_is_output = false;
    // The terminal has ended the prompt's line itself: Windows' console
    // after Ctrl-Z then Enter.
    bool prompt_line_ended = false;
};

// The console of the running program, on the process's standard streams.
class system_console : public console {
public:
    // The system's words for why the last read or write failed, valid until
    // the next call. Composing them allocates nothing, so a process out of
    // memory can still say why it stopped.
    [[nodiscard]] virtual std::string_view failure_reason() = 0;

    // Whether the last write failed because whoever read standard output has
    // gone: the pipe's reader closed it (`torvikan | head -n 1`).
    [[nodiscard]] virtual bool reader_gone() const = 0;

    // What standard output and standard error are, found out when the
    // dialogue has stopped.
    [[nodiscard]] virtual output_streams outputs() const = 0;
};

// The one console, made on first use. Making it takes no memory from the
// heap, so a process short of memory still reaches its first prompt, or its
// message.
system_console& open_system_console();

// Sets up the process before the dialogue starts. On POSIX, a reader that
// went away and an output past the file-size limit become failed writes
// (EPIPE, EFBIG) rather than deaths by signal. Every other signal keeps its
// default action.
void prepare_process();

// Writes the pieces of a message (UTF-8, lines ended by LF) on standard
// error, as the platform writes text there. A message that cannot be
// written has nowhere else to go, so a failure is not reported.
void write_error(std::initializer_list<std::string_view> pieces);

}  // namespace torvikan
