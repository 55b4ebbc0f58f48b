#include "console/line_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace torvikan {
namespace {

constexpr std::size_t not_found = std::string_view::npos;

// U+FEFF, which some editors write at the start of a text file: in UTF-8,
// and in UTF-16 little- and big-endian.
constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16le_mark = "\xFF\xFE";
constexpr std::string_view utf16be_mark = "\xFE\xFF";

// Whether `bytes` are the start of a mark but not yet a whole one.
bool starts_a_mark(std::string_view bytes) noexcept {
    return std::ranges::any_of(std::array{utf8_mark, utf16le_mark, utf16be_mark},
                               [bytes](std::string_view mark) {
                                   return bytes.size() < mark.size() && mark.starts_with(bytes);
                               });
}

// The offset of the LF or CR that ends the first line in `bytes` (which are
// not empty), or not_found.
std::size_t find_line_end(std::string_view bytes) noexcept {
    std::size_t length = bytes.size();
    if (const void* lf = std::memchr(bytes.data(), '\n', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    }
    if (const void* cr = std::memchr(bytes.data(), '\r', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
    }
    return length == bytes.size() ? not_found : length;
}

}  // namespace

line_reader::line_reader(byte_source& source, std::size_t step) : source_(&source), step_(step) {}

line_reader::fill_status line_reader::fill_into(byte_buffer& buffer) {
    if (ended_) {
        return fill_status::end;
    }
    const std::span<char> tail = buffer.free_tail(step_).first(step_);
    const std::ptrdiff_t count = source_->read_some(tail);
    if (count < 0) {
        return fill_status::failed;
    }
    buffer.commit(static_cast<std::size_t>(count));
    ended_ = count == 0;
    return ended_ ? fill_status::end : fill_status::bytes;
}

// `from` starts with the LF or CR that ends a line and runs to the end of
// the bytes at hand; returns the length of the terminator.
std::size_t line_reader::take_terminator(std::string_view from) {
    if (from.front() == '\n') {
        terminator_ = "\n";
        return 1;
    }
    if (from.size() > 1 && from[1] == '\n') {
        terminator_ = "\r\n";
        return 2;
    }
    terminator_ = "\r";
    pending_cr_ = from.size() == 1;
    return 1;
}

// The last line ended with a CR that was the last byte at hand: an LF that
// comes first now completes it.
line_reader::fill_status line_reader::drop_lf_after_cr() {
    if (ahead().empty()) {
        const fill_status status = fill_into(ahead_);
        if (status != fill_status::bytes) {
            return status;
        }
    }
    if (ahead().front() == '\n') {
        ++ahead_begin_;
    }
    return fill_status::bytes;
}

// Reads until the bytes at hand are more than the start of a byte-order
// mark, or the input ends, and drops a whole mark. A strict start of one
// cannot end a line, so this reads nothing the line would not need.
bool line_reader::drop_byte_order_mark() {
    while (starts_a_mark(ahead())) {
        const fill_status status = fill_into(ahead_);
        if (status == fill_status::failed) {
            return false;
        }
        if (status == fill_status::end) {
            break;
        }
    }
    at_start_ = false;
    const std::string_view bytes = ahead();
    if (bytes.starts_with(utf8_mark)) {
        ahead_begin_ += utf8_mark.size();
    } else if (bytes.starts_with(utf16le_mark)) {
        read_utf16(bytes.substr(utf16le_mark.size()), utf16_source::byte_order::little_endian);
    } else if (bytes.starts_with(utf16be_mark)) {
        read_utf16(bytes.substr(utf16be_mark.size()), utf16_source::byte_order::big_endian);
    }
    return true;
}

// From here on the input is UTF-16: the bytes read after the mark, and all
// that the source brings later, reach the reader as UTF-8.
void line_reader::read_utf16(std::string_view after_mark, utf16_source::byte_order order) {
    utf16_ = std::make_unique<utf16_source>(*source_, order, after_mark);
    source_ = utf16_.get();
    ahead_.clear();
    ahead_begin_ = 0;
}

// Moves the bytes read ahead into `line`, up to the end of the first line
// among them; says whether that completed the line.
bool line_reader::take_line_from_ahead(byte_buffer& line) {
    const std::string_view bytes = ahead();
    const std::size_t end = bytes.empty() ? not_found : find_line_end(bytes);
    if (end == not_found) {
        line.append(bytes);
        ahead_.clear();
        ahead_begin_ = 0;
        return false;
    }
    line.append(bytes.substr(0, end));
    ahead_begin_ += end + take_terminator(bytes.substr(end));
    if (ahead_begin_ == ahead_.size()) {
        ahead_.clear();
        ahead_begin_ = 0;
    }
    return true;
}

read_status line_reader::read_line(byte_buffer& line) {
    line.clear();
    terminator_ = {};
    if (at_start_ && !drop_byte_order_mark()) {
        return read_status::failed;
    }
    if (std::exchange(pending_cr_, false)) {
        const fill_status status = drop_lf_after_cr();
        if (status != fill_status::bytes) {
            return status == fill_status::end ? read_status::end_of_input : read_status::failed;
        }
    }
    if (take_line_from_ahead(line)) {
        return read_status::line;
    }
    // Nothing is read ahead now: read into the line itself.
    for (;;) {
        const std::size_t scanned = line.size();
        const fill_status status = fill_into(line);
        if (status == fill_status::failed) {
            return read_status::failed;
        }
        if (status == fill_status::end) {
            return line.empty() ? read_status::end_of_input : read_status::line;
        }
        const std::string_view fresh = line.view().substr(scanned);
        const std::size_t end = find_line_end(fresh);
        if (end != not_found) {
            ahead_.append(fresh.substr(end + take_terminator(fresh.substr(end))));
            line.truncate(scanned + end);
            return read_status::line;
        }
    }
}

read_status line_reader::read_line_within_memory(byte_buffer& line) noexcept {
    try {
        out_of_memory_ = false;
        return read_line(line);
    } catch (const std::bad_alloc&) {
        out_of_memory_ = true;
        return read_status::failed;
    }
}

}  // namespace torvikan
