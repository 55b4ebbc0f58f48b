/*
 * Stages the pieces with a CR put before each LF, and passes the buffer to put whenever it might
 * not hold the next byte; put sends bytes to a file, or converts them slice by slice for a
 * console.
 */
#include "platform/windows/text_output.hpp"

#include <utility>

namespace torvikan {

std::uint32_t text_output::write(std::initializer_list<std::string_view> pieces,
                                 std::span<char> staging) {
    std::size_t used = 0;
    for (const std::string_view piece : pieces) {
        for (const char byte : piece) {
            // Room for two bytes is kept because an LF takes two: a 1024-byte buffer is sent once
            // 1023 are used.
            if (used + 2 > staging.size()) {
                if (const std::uint32_t error = put({staging.data(), std::exchange(used, 0)})) {
                    return error;
                }
            }
            if (byte == '\n') {
                staging[used++] = '\r';
            }
            staging[used++] = byte;
        }
    }
    if (const std::uint32_t error = put({staging.data(), used})) {
        return error;
    }
    // Only after the last piece, since a character cut by an earlier flush is still open in the
    // converter.
    return console_ != nullptr ? put_units(to_utf16_.finish(units_)) : 0;
}

std::uint32_t text_output::put(std::string_view bytes) {
    if (console_ == nullptr) {
        return write_all(*file_, bytes);
    }
    while (!bytes.empty()) {
        const std::string_view slice = bytes.substr(0, slice_bytes);
        bytes.remove_prefix(slice.size());
        if (const std::uint32_t error = put_units(to_utf16_.convert(slice, units_))) {
            return error;
        }
    }
    return 0;
}

std::uint32_t text_output::put_units(std::size_t count) {
    return write_all(*console_, {units_.data(), count});
}

}  // namespace torvikan
