#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/unit_source.hpp"

namespace torvikan {

// The system's writev, or a stand-in that scripts what it takes.
using vector_write = ssize_t (*)(int fd, const iovec* pieces, int count);

// Writes all the pieces to `fd`, in order, with as few system calls as the
// kernel allows, however many pieces there are. Partial and interrupted
// writes are continued, and a descriptor left non-blocking is waited for.
// A write that takes nothing of what it is given would take nothing for
// ever (a file system that accepts no data) and fails as a full device
// does, with ENOSPC. Returns 0 or the errno of the failure.
int write_all(int fd, std::initializer_list<std::string_view> pieces,
              vector_write writev_call = ::writev);

// Standard input as the descriptor delivers it: interrupted reads are
// continued, and a descriptor left non-blocking is waited for.
class descriptor_source final : public byte_source {
public:
    std::ptrdiff_t read_some(std::span<char> buffer) override;

    // errno of the read that failed.
    [[nodiscard]] int error() const noexcept { return error_; }

private:
    int error_ = 0;
};

}  // namespace torvikan
