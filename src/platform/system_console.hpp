#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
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

// What the program writes when it stops.
struct stop_message {
    std::string on_output;  // a line end, or nothing
    std::string on_error;   // a line end, the message's line, both, or nothing
};

// The console of the running program, on the process's standard streams.
class system_console : public console {
public:
    // The system's words for why the last read or write failed.
    [[nodiscard]] virtual std::string failure_reason() const = 0;

    // What standard output and standard error are, found out when the
    // dialogue has stopped.
    [[nodiscard]] virtual output_streams outputs() const = 0;
};

std::unique_ptr<system_console> open_system_console();

// Sets up the process before the dialogue starts: how it meets the system's
// signals and limits, so that each fault ends with a message and status 1.
// Past the soft CPU time limit, where the system has one, the process
// writes `past_cpu_limit_at_prompt` while it waits at a prompt and
// `past_cpu_limit_elsewhere` at any other time; each of their texts holds
// `signal_message_capacity` bytes at most, since a signal handler has no
// memory to allocate.
inline constexpr std::size_t signal_message_capacity = 64;
void prepare_process(const stop_message& past_cpu_limit_at_prompt,
                     const stop_message& past_cpu_limit_elsewhere);

// Writes the pieces of a message (UTF-8, lines ended by LF) on standard
// error, as the platform writes text there. A message that cannot be
// written has nowhere else to go, so a failure is not reported.
void write_error(std::initializer_list<std::string_view> pieces);

}  // namespace torvikan
