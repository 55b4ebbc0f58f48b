#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/console.hpp"

namespace torvikan {

// Splits a byte stream into lines ended by LF, CR LF or a lone CR.
//
// A CR that ends the bytes at hand ends its line at once: waiting to see
// whether an LF follows could block on a terminal or a pipe that never sends
// one. The reader remembers the CR and drops an LF that starts the next read.
class line_reader {
public:
    // Fills the buffer with what is available: returns the number of bytes
    // read, 0 at end of input, or a negative number when reading failed.
    using fill_function = std::function<std::ptrdiff_t(std::span<char>)>;

    static constexpr std::size_t default_chunk_size = std::size_t{64} * 1024;

    explicit line_reader(fill_function fill, std::size_t chunk_size = default_chunk_size);

    // Reads one line into `line`, without its terminator. Every other byte is
    // kept. A last line without a terminator is still a line.
    read_status read_line(std::string& line);

    // What the last read_line removed around its line: an LF that completed
    // the previous line's CR, and the line's own terminator ("" when the line
    // ended with the input).
    [[nodiscard]] bool dropped_lf() const noexcept { return dropped_lf_; }
    [[nodiscard]] std::string_view terminator() const noexcept { return terminator_; }

private:
    enum class fill_status { bytes, end, failed };
    fill_status fill_if_empty();
    void take_terminator(std::size_t at);

    fill_function fill_;
    std::unique_ptr<char[]> chunk_;
    std::size_t chunk_size_;
    std::size_t begin_ = 0;  // first unread byte in the chunk
    std::size_t end_ = 0;    // one past the last byte in the chunk
    bool pending_cr_ = false;
    bool dropped_lf_ = false;
    std::string_view terminator_;
};

}  // namespace torvikan
