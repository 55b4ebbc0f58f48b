#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/utf_conversion.hpp"
#include "platform/windows/stream_calls.hpp"

namespace torvikan {

// One output stream of the program on Windows: UTF-8 text with each LF
// written as CR LF. Text is staged in a buffer of bounded size, so that a
// text up to that size goes out in one call and a long link needs no copy
// of its own. A file or pipe gets the bytes; a console gets UTF-16, a slice
// of at most 4 KiB at a time: bytes that are not UTF-8 (an identifier piped
// in from a file, say) show as U+FFFD, and a character that a slice or the
// staging buffer cut in two is kept whole for the next call.
class text_output {
public:
    // Most consoles take this much in one call.
    static constexpr std::size_t slice_bytes = 4096;

    // To a file or pipe. `file` must outlive this.
    explicit text_output(stream_calls<char>& file) : file_(&file) {}
    // To a console. `console` must outlive this.
    explicit text_output(stream_calls<char16_t>& console) : console_(&console) {}

    // Writes the pieces in order, staged in `staging` (at least 2 bytes).
    // Returns 0 or the error of the call that failed.
    std::uint32_t write(std::initializer_list<std::string_view> pieces, std::span<char> staging);

private:
    std::uint32_t put(std::string_view bytes);
    std::uint32_t put_units(std::size_t count);

    stream_calls<char>* file_ = nullptr;
    stream_calls<char16_t>* console_ = nullptr;
    utf8_to_utf16 to_utf16_;
    std::array<char16_t, utf8_to_utf16::max_units(slice_bytes)> units_{};
};

}  // namespace torvikan
