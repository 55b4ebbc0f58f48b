/*
 * Hands out typed text as UTF-8 from bytes_, reading again only when begin_ has reached end_, so a
 * small buffer empties one read over several calls.
 */
#include "platform/windows/wide_input.hpp"

#include <algorithm>
#include <string_view>

namespace torvikan {

namespace {
constexpr char16_t ctrl_z = 0x1A;
}  // namespace

bool wide_input::convert_next_read() {
    // A read may convert to no bytes, as when it holds only the first half of a pair; returning
    // then would give the caller 0, which means the end of the input.
    while (begin_ == end_ && !ended_) {
        const std::ptrdiff_t count = typed_.read_some(units_);
        if (count < 0) {
            return false;
        }
        const std::u16string_view units(units_.data(), static_cast<std::size_t>(count));
        begin_ = 0;
        if (units.empty() || (at_line_start_ && units.front() == ctrl_z)) {
            ended_ = true;
            ended_on_new_line_ = !units.empty() && units.back() == u'\n';
            end_ = to_utf8_.finish(bytes_);
        } else {
            at_line_start_ = units.back() == u'\n';
            end_ = to_utf8_.convert(units, bytes_);
        }
    }
    return true;
}

std::ptrdiff_t wide_input::read_some(std::span<char> buffer) {
    if (!convert_next_read()) {
        return -1;
    }
    const std::size_t count = std::min(buffer.size(), end_ - begin_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(begin_), count, buffer.begin());
    begin_ += count;
    return static_cast<std::ptrdiff_t>(count);
}

}  // namespace torvikan
