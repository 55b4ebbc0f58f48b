#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace torvikan {

// Text in UTF-8 and UTF-16, converted a chunk at a time: the Windows console
// and a file of answers saved as UTF-16 speak UTF-16, the rest of the program
// UTF-8, and neither side hands over whole characters at a time.
//
// What is not well-formed becomes U+FFFD REPLACEMENT CHARACTER rather than a
// failure: one for each maximal subpart of an ill-formed UTF-8 sequence (the
// Unicode Standard's recommended practice, also the WHATWG decoder's), one
// for each lone surrogate in UTF-16.

inline constexpr char32_t replacement_character = U'\uFFFD';

// The two halves of a character past U+FFFF in UTF-16: a high surrogate,
// then a low one.
constexpr bool is_high_surrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool is_low_surrogate(char32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8 to UTF-16. A sequence cut off at the end of a chunk is kept and
// completed by the next one.
class utf8_to_utf16 {
public:
    // The most units that convert() writes for `bytes` bytes, and finish()
    // for none.
    static constexpr std::size_t max_units(std::size_t bytes) noexcept { return bytes + 1; }

    // Converts `bytes` into `out`, which has room for max_units(bytes.size())
    // units, and returns how many it wrote.
    std::size_t convert(std::string_view bytes, std::span<char16_t> out) noexcept;

    // Ends the text: a sequence still incomplete becomes U+FFFD. Returns how
    // many units it wrote in `out` (room for max_units(0)).
    std::size_t finish(std::span<char16_t> out) noexcept;

private:
    char32_t code_point_ = 0;
    int continuations_left_ = 0;
    // The range the next continuation byte must be in: narrower than
    // 80..BF after E0, ED, F0 and F4, which would otherwise start overlong
    // forms, surrogates or code points past U+10FFFF.
    unsigned char lowest_ = 0x80;
    unsigned char highest_ = 0xBF;
};

// UTF-16 to UTF-8. A high surrogate that ends a chunk is kept and paired
// with a low surrogate that starts the next one.
class utf16_to_utf8 {
public:
    // The most bytes that convert() writes for `units` units, and finish()
    // for none.
    static constexpr std::size_t max_bytes(std::size_t units) noexcept { return 3 * units + 3; }

    // Converts `units` into `out`, which has room for max_bytes(units.size())
    // bytes, and returns how many it wrote.
    std::size_t convert(std::u16string_view units, std::span<char> out) noexcept;

    // Ends the text: a high surrogate still kept becomes U+FFFD. Returns how
    // many bytes it wrote in `out` (room for max_bytes(0)).
    std::size_t finish(std::span<char> out) noexcept;

private:
    char16_t high_surrogate_ = 0;
};

}  // namespace torvikan
