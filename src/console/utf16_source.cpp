/*
 * Presents UTF-16 input as a stream of UTF-8 bytes. What each read of the underlying source brings
 * is joined into units, converted into converted_ and handed out from there in pieces no larger
 * than the caller's buffer; the source is read again only once converted_ is used up. A split unit
 * waits in first_byte_ and a split surrogate pair in to_utf8_, until the next chunk or finish()
 * settles them.
 */
#include "console/utf16_source.hpp"

#include <algorithm>

namespace torvikan {

utf16_source::utf16_source(byte_source& source, byte_order order, std::string_view read_ahead)
    : source_(source), order_(order) {
    convert(read_ahead);
}

void utf16_source::convert(std::string_view bytes) {
    units_.clear();
    for (const char byte : bytes) {
        if (!first_byte_) {
            first_byte_ = byte;
            continue;
        }
        // A plain char may be signed, and a byte from 80 up would then spread its sign over the
        // other half. In little-endian order 3D D8 gives 0xD83D.
        const auto first = static_cast<unsigned char>(*first_byte_);
        const auto second = static_cast<unsigned char>(byte);
        units_ += static_cast<char16_t>(
            order_ == byte_order::little_endian ? (second << 8) | first : (first << 8) | second);
        first_byte_.reset();
    }
    converted_.resize(utf16_to_utf8::max_bytes(units_.size()));
    converted_.resize(to_utf8_.convert(units_, converted_));
    handed_out_ = 0;
}

void utf16_source::finish() {
    // A byte left without its second makes no unit: it stands for one U+FFFD.
    const std::u16string_view rest = first_byte_ ? u"\uFFFD" : u"";
    converted_.resize(utf16_to_utf8::max_bytes(rest.size()) + utf16_to_utf8::max_bytes(0));
    std::size_t count = to_utf8_.convert(rest, converted_);
    count += to_utf8_.finish(std::span(converted_).subspan(count));
    converted_.resize(count);
    handed_out_ = 0;
    ended_ = true;
}

std::ptrdiff_t utf16_source::read_some(std::span<char> buffer) {
    // A read may bring no whole character: half a unit, or the first half
    // of a surrogate pair.
    while (handed_out_ == converted_.size() && !ended_) {
        const std::ptrdiff_t count = source_.read_some(bytes_);
        if (count < 0) {
            return -1;
        }
        if (count == 0) {
            finish();
        } else {
            convert({bytes_.data(), static_cast<std::size_t>(count)});
        }
    }
    // Given room in the buffer, this is zero only when the input has ended and everything is
    // handed out.
    const std::size_t count = std::min(buffer.size(), converted_.size() - handed_out_);
    std::copy_n(
        converted_.begin() + static_cast<std::ptrdiff_t>(handed_out_), count, buffer.begin());
    handed_out_ += count;
    return static_cast<std::ptrdiff_t>(count);
}

}  // namespace torvikan
