#include "console/utf_conversion.hpp"

namespace torvikan {
namespace {

// Writes one code point (not a surrogate) at `out`; returns the units written.
std::size_t put_utf16(char32_t code_point, char16_t* out) noexcept {
    if (code_point < 0x10000) {
        out[0] = static_cast<char16_t>(code_point);
        return 1;
    }
    // U+1F600 has the offset 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200,
    // give DE00.
    const char32_t offset = code_point - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

// Writes one code point (not a surrogate) at `out`; returns the bytes written.
std::size_t put_utf8(char32_t code_point, char* out) noexcept {
    const auto byte = [](char32_t bits) {
        return static_cast<char>(static_cast<unsigned char>(bits));
    };
    if (code_point < 0x80) {
        out[0] = byte(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = byte(0xC0 | (code_point >> 6));
        out[1] = byte(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        // U+20AC splits into the bits 2, 02 and 2C, which become E2 82 AC.
        out[0] = byte(0xE0 | (code_point >> 12));
        out[1] = byte(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = byte(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (code_point >> 18));
    out[1] = byte(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = byte(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = byte(0x80 | (code_point & 0x3F));
    return 4;
}

}  // namespace

// One byte can write two units, U+FFFD for a sequence it breaks and then its own, but the broken
// sequence's lead wrote none. Only a sequence carried in from an earlier chunk can take the total
// past the byte count, and by one unit at most, hence the + 1 in max_units.
std::size_t utf8_to_utf16::convert(std::string_view bytes, std::span<char16_t> out) noexcept {
    char16_t* next = out.data();
    for (const char signed_byte : bytes) {
        const auto byte = static_cast<unsigned char>(signed_byte);
        if (continuations_left_ > 0) {
            if (byte >= lowest_ && byte <= highest_) {
                code_point_ = (code_point_ << 6) | (byte & 0x3FU);
                // Only the first continuation byte can have a narrowed range; later ones may be
                // anything from 80 to BF.
                lowest_ = 0x80;
                highest_ = 0xBF;
                if (--continuations_left_ == 0) {
                    next += put_utf16(code_point_, next);
                }
                continue;
            }
            // The sequence ends early: what it had so far is one maximal
            // subpart, and this byte starts afresh.
            continuations_left_ = 0;
            *next++ = replacement_character;
        }
        if (byte < 0x80) {
            *next++ = byte;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            code_point_ = byte & 0x1FU;
            continuations_left_ = 1;
            lowest_ = 0x80;
            highest_ = 0xBF;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            code_point_ = byte & 0x0FU;
            continuations_left_ = 2;
            // After E0 the byte 80 is below A0, so E0 80 comes out as two U+FFFD, one for each
            // byte.
            lowest_ = byte == 0xE0 ? 0xA0 : 0x80;
            highest_ = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            code_point_ = byte & 0x07U;
            continuations_left_ = 3;
            lowest_ = byte == 0xF0 ? 0x90 : 0x80;
            highest_ = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            // A continuation byte with no lead, C0, C1 or F5 to FF.
            *next++ = replacement_character;
        }
    }
    return static_cast<std::size_t>(next - out.data());
}

std::size_t utf8_to_utf16::finish(std::span<char16_t> out) noexcept {
    if (continuations_left_ == 0) {
        return 0;
    }
    *this = {};
    out[0] = replacement_character;
    return 1;
}

std::size_t utf16_to_utf8::convert(std::u16string_view units, std::span<char> out) noexcept {
    char* next = out.data();
    for (const char16_t unit : units) {
        if (high_surrogate_ != 0) {
            const char16_t high = high_surrogate_;
            high_surrogate_ = 0;
            if (is_low_surrogate(unit)) {
                // Each surrogate carries ten bits of the code point's offset.
                const char32_t offset = (char32_t{high} & 0x3FFU) << 10 | (char32_t{unit} & 0x3FFU);
                // Adding 0x10000 undoes the subtraction in put_utf16: D83D DE00 gives the offset
                // 0xF600 and so U+1F600.
                next += put_utf8(0x10000 + offset, next);
                continue;
            }
            next += put_utf8(replacement_character, next);
        }
        // A unit that has just broken a pair is looked at here too, as it may itself be a high
        // surrogate to hold.
        if (is_high_surrogate(unit)) {
            high_surrogate_ = unit;
        } else {
            next += put_utf8(is_low_surrogate(unit) ? replacement_character : char32_t{unit}, next);
        }
    }
    return static_cast<std::size_t>(next - out.data());
}

std::size_t utf16_to_utf8::finish(std::span<char> out) noexcept {
    if (high_surrogate_ == 0) {
        return 0;
    }
    high_surrogate_ = 0;
    return put_utf8(replacement_character, out.data());
}

}  // namespace torvikan
