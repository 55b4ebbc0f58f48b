#pragma once

// Whole texts for the tests: converted at once, or joined from the pieces
// that the program writes.

#include <span>
#include <string>
#include <string_view>

#include "console/utf_conversion.hpp"

namespace torvikan {

inline std::u16string to_utf16(std::string_view bytes) {
    std::u16string units(utf8_to_utf16::max_units(bytes.size()), u'\0');
    utf8_to_utf16 converter;
    std::size_t count = converter.convert(bytes, units);
    count += converter.finish(std::span(units).subspan(count));
    units.resize(count);
    return units;
}

inline std::string to_utf8(std::u16string_view units) {
    std::string bytes(utf16_to_utf8::max_bytes(units.size()), '\0');
    utf16_to_utf8 converter;
    std::size_t count = converter.convert(units, bytes);
    count += converter.finish(std::span(bytes).subspan(count));
    bytes.resize(count);
    return bytes;
}

inline std::string joined(std::span<const std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

}  // namespace torvikan
