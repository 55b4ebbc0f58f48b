#pragma once

#include "platform/system_console.hpp"

namespace torvikan {

// What standard output and standard error are.
output_streams posix_output_streams() noexcept;

// Whether the descriptor is a terminal.
bool is_terminal(int fd) noexcept;

}  // namespace torvikan
