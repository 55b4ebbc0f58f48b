#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "console/byte_buffer.hpp"
#include "console/console.hpp"
#include "console/unit_source.hpp"
#include "console/utf16_source.hpp"

namespace torvikan {

// Splits a byte stream into lines ended by LF, CR LF or a lone CR.
//
// Bytes are read straight into the answer's own storage, a step at a time,
// and only the new bytes are scanned, so a long line costs linear time and
// is never copied. What a read brings past the end of a line (at most one
// step) is kept for the next line. Only the input's first read (and the
// next, while the bytes hold no more than the start of a byte-order mark,
// below) goes into the reader's own buffer instead.
//
// A CR that ends the bytes at hand ends its line at once: waiting to see
// whether an LF follows could block on a terminal or a pipe that never sends
// one. The reader remembers the CR and drops an LF that starts the next read.
//
// A UTF-8 byte-order mark at the very start of the input is dropped: an
// editor may write one in front of a file of answers, and it would otherwise
// become part of the first answer, unseen. A UTF-16 mark there (FF FE or
// FE FF, bytes that UTF-8 never has) is dropped too and says that the rest
// of the input is UTF-16, as Notepad's "Unicode" and the `>` of Windows
// PowerShell 5.1 write it: the reader then reads through a utf16_source,
// which hands it UTF-8. A mark anywhere else is text.
//
// The end of input is final: once a read has found it, the reader reads no
// more. A terminal reports the end once (Ctrl-D) and then reads on, where a
// pipe or a file reports it for ever; this makes them the same.
class line_reader {
public:
    static constexpr std::size_t default_step = std::size_t{64} * 1024;

    // `step` is the most that one read of `source` is asked for. The source
    // must outlive the reader.
    explicit line_reader(byte_source& source, std::size_t step = default_step);

    // Reads one line into `line`, without its terminator. Every other byte is
    // kept, but for a byte-order mark that starts the input (and UTF-16,
    // which becomes UTF-8). A last line without a terminator is still a line.
    // Throws std::bad_alloc when memory runs out.
    read_status read_line(byte_buffer& line);

    // As read_line, but an answer too long to hold fails its read like any
    // other error; out_of_memory() then says that this was why.
    read_status read_line_within_memory(byte_buffer& line) noexcept;
    [[nodiscard]] bool out_of_memory() const noexcept { return out_of_memory_; }

    // The terminator that the last read_line removed from its line ("" when
    // the line ended with the input). An LF that completed the previous
    // line's CR is not part of it.
    [[nodiscard]] std::string_view terminator() const noexcept { return terminator_; }

private:
    enum class fill_status { bytes, end, failed };
    fill_status fill_into(byte_buffer& buffer);
    fill_status drop_lf_after_cr();
    bool drop_byte_order_mark();
    void read_utf16(std::string_view after_mark, utf16_source::byte_order order);
    bool take_line_from_ahead(byte_buffer& line);
    std::size_t take_terminator(std::string_view from);

    [[nodiscard]] std::string_view ahead() const noexcept {
        return ahead_.view().substr(ahead_begin_);
    }

    byte_source* source_;                  // the input, or utf16_ in front of it
    std::unique_ptr<utf16_source> utf16_;  // for input in UTF-16
    std::size_t step_;
    byte_buffer ahead_;            // bytes read past the last line
    std::size_t ahead_begin_ = 0;  // the first of them not yet taken
    bool at_start_ = true;
    bool pending_cr_ = false;
    bool ended_ = false;
    bool out_of_memory_ = false;
    std::string_view terminator_;
};

}  // namespace torvikan
