#pragma once

#include <cstddef>
#include <span>

namespace torvikan {

// Where a reader's input comes from: a file descriptor, a Windows handle or
// console, or a test's script. `Unit` is char for bytes and char16_t for the
// UTF-16 that a Windows console hands out.
template <class Unit>
class unit_source {
public:
    unit_source() = default;
    virtual ~unit_source() = default;
    unit_source(const unit_source&) = delete;
    unit_source& operator=(const unit_source&) = delete;

    // Reads what is available, at most buffer.size() units: returns how many
    // it read, 0 at the end of the input, or a negative number when reading
    // failed.
    virtual std::ptrdiff_t read_some(std::span<Unit> buffer) = 0;
};

using byte_source = unit_source<char>;

}  // namespace torvikan
