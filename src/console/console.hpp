#pragma once

#include <initializer_list>
#include <string_view>

#include "console/byte_buffer.hpp"

namespace torvikan {

enum class read_status { line, end_of_input, failed };

// Everything the dialogue does to the outside world. The program uses the
// process's own standard streams and clock; tests use a scripted stand-in.
class console {
public:
    console() = default;
    virtual ~console() = default;
    // A console stands for streams the process has only one of; an
    // implementation may also hand out its own address (to a reader's
    // callback, say), which a copy or a move would leave dangling.
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // Writes the pieces in order, all of them visible when it returns, in
    // as few system calls as the platform allows: one, for the few pieces
    // the dialogue writes at a time. False when the write failed.
    virtual bool write(std::initializer_list<std::string_view> pieces) = 0;

    // Reads one line into `answer`, without its terminator. Throws
    // std::bad_alloc when memory runs out.
    virtual read_status read_line(byte_buffer& answer) = 0;

    // Blocks for at least one second.
    virtual void pause_one_second() = 0;
};

}  // namespace torvikan
