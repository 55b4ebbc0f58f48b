#pragma once

#include <initializer_list>
#include <string_view>

#include "dialogue/byte_buffer.hpp"

namespace torvikan {

enum class read_status { line, end_of_input, failed };

// Everything the dialogue does to the outside world. The program uses the
// process's own standard streams and clock; tests use a scripted stand-in.
struct console {
    virtual ~console() = default;

    // Writes the pieces in order as one write, visible at once.
    // False when the write failed.
    virtual bool write(std::initializer_list<std::string_view> pieces) = 0;

    // Reads one line into `answer`, without its terminator. Throws
    // std::bad_alloc when memory runs out.
    virtual read_status read_line(byte_buffer& answer) = 0;

    // Blocks for at least one second.
    virtual void pause_one_second() = 0;
};

}  // namespace torvikan
