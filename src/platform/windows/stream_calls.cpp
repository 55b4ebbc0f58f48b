#include "platform/windows/stream_calls.hpp"

#include <algorithm>
#include <cstdint>

#include "console/utf_conversion.hpp"

namespace torvikan {
namespace {

// Whether a call that took `count` of the `offered` units stopped between
// the two halves of a surrogate pair. Bytes have no halves.
bool stops_inside_pair(std::string_view /*offered*/, std::size_t /*count*/) noexcept {
    return false;
}

// Both units looked at must lie in `offered`: when all of it was taken, the answer is false even
// if it ends in a high half. The bounds are tested first, so neither index can leave the view.
bool stops_inside_pair(std::u16string_view offered, std::size_t count) noexcept {
    return count > 0 && count < offered.size() && is_high_surrogate(offered[count - 1]) &&
           is_low_surrogate(offered[count]);
}

// Writes every unit, in as many calls as the stream needs. A console that
// took the first half of a pair gets the second half next, on its own, so
// the character is completed before anything else reaches the screen and no
// unit is written twice.
template <class Unit>
std::uint32_t write_units(stream_calls<Unit>& calls, std::basic_string_view<Unit> units) {
    bool second_half_due = false;
    while (!units.empty()) {
        // When three units are 'a' and a pair, and a call takes two, the next call is offered the
        // low half alone. Once that is taken, count equals offered.size(), so the flag clears and
        // later calls get all that remains.
        const std::basic_string_view<Unit> offered = second_half_due ? units.substr(0, 1) : units;
        const call_result written = calls.write(offered);
        if (!written.succeeded) {
            // A failure that left no error code must not return 0, which means success to the
            // caller.
            return written.error != 0 ? written.error : windows_error::write_fault;
        }
        if (written.count == 0) {
            calls.wait(full_pipe_wait);
            continue;
        }
        // offered[count - 1] and remove_prefix need a count within the view, so a larger one is
        // cut down.
        const std::size_t count = std::min(written.count, offered.size());
        second_half_due = stops_inside_pair(offered, count);
        units.remove_prefix(count);
    }
    return 0;
}

}  // namespace

call_result missing_stream::read(std::span<char> /*buffer*/) {
    return {false, 0, windows_error::invalid_handle};
}

call_result missing_stream::write(std::string_view /*units*/) {
    return {false, 0, windows_error::invalid_handle};
}

void missing_stream::wait(std::chrono::milliseconds /*time*/) {}

bool is_missing_handle(const void* handle) noexcept {
    // INVALID_HANDLE_VALUE is the handle whose every bit is set.
    return handle == nullptr || reinterpret_cast<std::uintptr_t>(handle) == UINTPTR_MAX;
}

stream_kind input_kind(bool missing, bool console_mode) noexcept {
    if (missing) {
        return stream_kind::missing;
    }
    return console_mode ? stream_kind::console : stream_kind::file;
}

stream_kind output_kind(bool missing, bool console_mode, bool character_device,
                        bool takes_console_write) noexcept {
    if (missing) {
        return stream_kind::missing;
    }
    const bool console = console_mode || (character_device && takes_console_write);
    return console ? stream_kind::console : stream_kind::file;
}

read_outcome file_read_outcome(const call_result& read) noexcept {
    if (read.succeeded) {
        return read.count > 0 ? read_outcome::units : read_outcome::end_of_input;
    }
    switch (read.error) {
        case windows_error::broken_pipe:
            return read_outcome::end_of_input;
        case windows_error::no_data:
            return read_outcome::retry;
        default:
            return read_outcome::failed;
    }
}

read_outcome console_read_outcome(const call_result& read) noexcept {
    if (read.succeeded && read.count > 0) {
        return read_outcome::units;
    }
    // Tested whether or not the call succeeded, since a read cut short may report success: a
    // success with count 0 and error 995 is a retry, while the same with error 0 ends the input.
    if (read.error == windows_error::operation_aborted) {
        return read_outcome::retry;
    }
    return read.succeeded ? read_outcome::end_of_input : read_outcome::failed;
}

template <class Unit>
std::ptrdiff_t stream_source<Unit>::read_some(std::span<Unit> buffer) {
    for (;;) {
        const call_result read = calls_.read(buffer);
        switch (policy_.outcome_of(read)) {
            case read_outcome::units:
                return static_cast<std::ptrdiff_t>(std::min(read.count, buffer.size()));
            case read_outcome::end_of_input:
                return 0;
            case read_outcome::retry:
                calls_.wait(policy_.retry_wait);
                continue;
            case read_outcome::failed:
                // Leaves only the switch, for the lines that keep the error; a retry goes round
                // the loop instead.
                break;
        }
        error_ = read.error;
        return -1;
    }
}

template class stream_source<char>;
template class stream_source<char16_t>;

std::uint32_t write_all(stream_calls<char>& calls, std::string_view bytes) {
    return write_units(calls, bytes);
}

std::uint32_t write_all(stream_calls<char16_t>& calls, std::u16string_view units) {
    return write_units(calls, units);
}

output_streams windows_output_streams(stream_kind output, stream_kind error, bool same_file,
                                      bool typed_line_ended) noexcept {
    const bool both_console = output == stream_kind::console && error == stream_kind::console;
    // `same_file` counts only between two files: two missing handles may be equal, yet
    // error_is_output stays false.
    const bool one_file = output == stream_kind::file && error == stream_kind::file && same_file;
    return {.output_on_terminal = output == stream_kind::console,
            .error_is_output = both_console || one_file,
            .prompt_line_ended = typed_line_ended};
}

bool is_closed_pipe_error(std::uint32_t error) noexcept {
    return error == windows_error::broken_pipe || error == windows_error::no_data ||
           error == windows_error::pipe_not_connected;
}

std::string_view trim_system_message(std::string_view message) noexcept {
    const std::size_t end = message.find_last_not_of(". \r\n");
    return message.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace torvikan
