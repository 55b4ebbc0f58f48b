#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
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

// Where the line that the dialogue left open (a prompt, say) is ended when
// the process stops, so that the user sees its message on a line of its
// own: on the terminal that shows standard output, through standard error
// when that is the same terminal; in a file or pipe only when a message
// follows in it. A terminal that has ended the line itself needs nothing.
enum class line_end_place { nowhere, on_output, on_error };

constexpr line_end_place line_end_before_message(const output_streams& streams, bool line_open,
                                                 bool has_message) noexcept {
    if (!line_open) {
        return line_end_place::nowhere;
    }
    if (streams.output_on_terminal) {
        if (streams.prompt_line_ended) {
            return line_end_place::nowhere;
        }
        return streams.error_is_output ? line_end_place::on_error : line_end_place::on_output;
    }
    return streams.error_is_output && has_message ? line_end_place::on_error
                                                  : line_end_place::nowhere;
}

// The console of the running program, on the process's standard streams.
class system_console : public console {
public:
    // The system's words for why the last read or write failed.
    [[nodiscard]] virtual std::string failure_reason() const = 0;

    // What standard output and standard error are, found out when the
    // dialogue has stopped.
    [[nodiscard]] virtual output_streams outputs() const = 0;
};

// The one console, made on first use. Making it takes no memory from the
// heap, so a process short of memory still reaches its first prompt, or its
// message.
system_console& open_system_console();

// A line the process may have to write at any moment, from a signal handler
// or on the way out of the C++ runtime: its pieces, which must live as long
// as the process, together no longer than `emergency_line_capacity` bytes,
// since at that moment no memory may be allocated.
using emergency_line = std::span<const std::string_view>;
inline constexpr std::size_t emergency_line_capacity = 64;

// Sets up the process before the dialogue starts: how it meets the system's
// signals and limits, so that each fault ends with a message and status 1.
// Past the soft CPU time limit, where the system has one, the process stops
// at once with `past_cpu_limit`. Composes nothing: all of that waits for the
// signal.
void prepare_process(emergency_line past_cpu_limit);

// The dialogue has stopped and the process is about to say why: from here
// on, no signal adds a line of its own, so that one line says why it
// stopped.
void begin_stop();

// Ends the process at once, with status 1 and `line` on standard error after
// the open line's end (as line_end_before_message places it). Safe in a
// signal handler: it allocates nothing and makes only async-signal-safe
// calls.
[[noreturn]] void stop_at_once(emergency_line line) noexcept;

// Writes the pieces of a message (UTF-8, lines ended by LF) on standard
// error, as the platform writes text there. A message that cannot be
// written has nowhere else to go, so a failure is not reported.
void write_error(std::initializer_list<std::string_view> pieces);

}  // namespace torvikan
