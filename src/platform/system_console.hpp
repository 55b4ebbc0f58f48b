#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace torvikan {

// What each platform supplies, in platform/posix/ or platform/windows/; the
// rest of the program is the same everywhere.

// The console of the running program, on the process's standard streams.
class system_console : public console {
public:
    // The system's words for why the last read or write failed.
    [[nodiscard]] virtual std::string failure_reason() const = 0;

    // Whether a message on standard error needs a line end first to stand
    // on a line of its own: standard error is a terminal or console, and
    // the cursor may still be on the line of a prompt.
    [[nodiscard]] virtual bool stop_needs_fresh_line() const = 0;
};

std::unique_ptr<system_console> open_system_console();

// Sets up the process before the dialogue starts: how it meets the system's
// signals and limits, so that each fault ends with a message and status 1.
void prepare_process();

// Writes `message` (UTF-8, lines ended by LF) on standard error, as the
// platform writes text there. A message that cannot be written has nowhere
// else to go, so a failure is not reported.
void write_error(std::string_view message);

}  // namespace torvikan
