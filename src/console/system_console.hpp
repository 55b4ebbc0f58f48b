#pragma once

#include <memory>
#include <string>

#include "console/console.hpp"

namespace torvikan {

// The console of the running program, on the process's standard streams.
// Each platform supplies its own, in posix_console.cpp or windows_console.cpp;
// the rest of the program is the same everywhere.
class system_console : public console {
public:
    // The system's words for why the last read or write failed.
    [[nodiscard]] virtual std::string failure_reason() const = 0;
};

std::unique_ptr<system_console> open_system_console();

// Whether standard error is an interactive terminal or console.
bool error_stream_is_terminal();

}  // namespace torvikan
