#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "console/unit_source.hpp"
#include "console/utf_conversion.hpp"

namespace torvikan {

// Text typed at a Windows console, which the console hands out in UTF-16,
// as the UTF-8 bytes the line reader takes. Lines stay whole characters
// even when a read ends inside a surrogate pair, and a lone surrogate
// arrives as U+FFFD.
//
// Ctrl-Z as the first character of a line ends the input, as it does for
// the console programs of Windows itself; the rest of that line is dropped.
// Anywhere else it is an ordinary character.
class wide_input final : public byte_source {
public:
    // The most units asked for in one read: a console may refuse much
    // larger reads.
    static constexpr std::size_t read_units = 4096;

    // `typed` must outlive this.
    explicit wide_input(unit_source<char16_t>& typed) : typed_(typed) {}

    // Fills `buffer` with UTF-8 bytes: returns how many, 0 at the end of
    // the input, or a negative number when reading failed.
    std::ptrdiff_t read_some(std::span<char> buffer) override;

    // Whether the input ended with a line of its own that the console has
    // already ended: Ctrl-Z then Enter, which leaves the cursor at the start
    // of a new line.
    [[nodiscard]] bool ended_on_new_line() const noexcept { return ended_on_new_line_; }

private:
    // Reads and converts until there are bytes to hand out or the input
    // ends; false when reading failed.
    bool convert_next_read();

    unit_source<char16_t>& typed_;
    utf16_to_utf8 to_utf8_;
    std::array<char16_t, read_units> units_{};
    std::array<char, utf16_to_utf8::max_bytes(read_units)> bytes_{};
    std::size_t begin_ = 0;  // the converted bytes not yet handed out
    std::size_t end_ = 0;
    bool at_line_start_ = true;
    bool ended_ = false;
    bool ended_on_new_line_ = false;
};

}  // namespace torvikan
