/*
 * Cuts the bytes that fill_ delivers into lines. Unread bytes lie in chunk_ from begin_ up to
 * end_, and fill_if_empty asks for more only when none are left, so a refill never overwrites
 * unread input. read_line copies text out up to the first LF or CR, across as many chunks as the
 * line spans, and take_terminator steps past the ending.
 */
#include "dialogue/line_reader.hpp"

#include <cstring>
#include <utility>

namespace torvikan {

line_reader::line_reader(fill_function fill, std::size_t chunk_size)
    : fill_(std::move(fill)),
      chunk_(std::make_unique_for_overwrite<char[]>(chunk_size)),
      chunk_size_(chunk_size) {}

line_reader::fill_status line_reader::fill_if_empty() {
    if (begin_ < end_) {
        return fill_status::bytes;
    }
    const std::ptrdiff_t count = fill_({chunk_.get(), chunk_size_});
    if (count < 0) {
        return fill_status::failed;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(count);
    return count == 0 ? fill_status::end : fill_status::bytes;
}

// `at` is the position of the LF or CR that ends the current line.
void line_reader::take_terminator(std::size_t at) {
    begin_ = at + 1;
    if (chunk_[at] == '\n') {
        terminator_ = "\n";
    } else if (begin_ < end_ && chunk_[begin_] == '\n') {
        ++begin_;
        terminator_ = "\r\n";
    } else {
        terminator_ = "\r";
        // A CR in the chunk's last place may have its LF in the next read, so the next read_line
        // has to look for it first.
        pending_cr_ = begin_ == end_;
    }
}

read_status line_reader::read_line(std::string& line) {
    line.clear();
    dropped_lf_ = false;
    terminator_ = {};
    if (std::exchange(pending_cr_, false)) {
        const fill_status status = fill_if_empty();
        // The line that the CR ended has already been returned, so an end of input here leaves no
        // further line.
        if (status != fill_status::bytes) {
            return status == fill_status::end ? read_status::end_of_input : read_status::failed;
        }
        if (chunk_[begin_] == '\n') {
            ++begin_;
            dropped_lf_ = true;
        }
    }
    for (;;) {
        const fill_status status = fill_if_empty();
        if (status == fill_status::failed) {
            return read_status::failed;
        }
        if (status == fill_status::end) {
            return line.empty() ? read_status::end_of_input : read_status::line;
        }
        const char* first = chunk_.get() + begin_;
        std::size_t length = end_ - begin_;
        if (const void* lf = std::memchr(first, '\n', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(lf) - first);
        }
        // The search for a CR stops at the LF, so length ends at whichever comes first: for
        // "a\rb\n" the LF cuts it to 3, then the CR to 1.
        if (const void* cr = std::memchr(first, '\r', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(cr) - first);
        }
        line.append(first, length);
        if (begin_ + length < end_) {
            take_terminator(begin_ + length);
            return read_status::line;
        }
        begin_ = end_;
    }
}

}  // namespace torvikan
