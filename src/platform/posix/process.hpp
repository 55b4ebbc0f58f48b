#pragma once

#include "platform/system_console.hpp"

namespace torvikan {

// What standard output and standard error are, and isatty(): each makes
// only calls that a signal handler may make.
output_streams posix_output_streams() noexcept;
bool is_terminal(int fd) noexcept;

// What the console tells the process of standard output's last line, so
// that a stop at any moment (stop_at_once) ends it first where it must.
// Around each write: its end says whether it left the line open (its last
// byte is not a line end), and a stop by a signal during the write waits
// for that. After each answer that ended with a line end: that the line end
// has ended the line on a terminal that echoes what is typed.
void begin_output_write() noexcept;
void end_output_write(bool line_open) noexcept;
void note_typed_line_end() noexcept;

}  // namespace torvikan
