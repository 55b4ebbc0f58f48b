#pragma once

#include <initializer_list>
#include <string_view>

namespace torvikan {

// Writes all the pieces to `fd`, in order, with as few system calls as the
// kernel allows, however many pieces there are. Partial and interrupted
// writes are continued, and a descriptor left non-blocking is waited for.
// Returns 0 or the errno of the failure.
int write_all(int fd, std::initializer_list<std::string_view> pieces);

}  // namespace torvikan
