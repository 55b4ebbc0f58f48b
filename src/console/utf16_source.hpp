#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/unit_source.hpp"
#include "console/utf_conversion.hpp"

namespace torvikan {

// The bytes of text in UTF-16, as a file saved in UTF-16 holds them, handed
// out as the UTF-8 bytes the line reader takes. A lone surrogate becomes
// U+FFFD, as it does for the Windows console; so does a last byte that has
// no second byte to make a unit with.
class utf16_source final : public byte_source {
public:
    enum class byte_order { little_endian, big_endian };

    // `read_ahead` holds the text's first bytes, already read from
    // `source`; the rest comes from `source`, which must outlive this.
    utf16_source(byte_source& source, byte_order order, std::string_view read_ahead);

    // Fills `buffer` with UTF-8 bytes: returns how many, 0 at the end of
    // the input, or a negative number when reading failed.
    std::ptrdiff_t read_some(std::span<char> buffer) override;

private:
    // The most bytes asked of `source` in one read.
    static constexpr std::size_t read_bytes = std::size_t{16} * 1024;

    void convert(std::string_view bytes);
    void finish();

    byte_source& source_;
    byte_order order_;
    utf16_to_utf8 to_utf8_;
    std::optional<char> first_byte_;  // of a unit whose second is still to come
    std::array<char, read_bytes> bytes_{};
    std::u16string units_;
    std::string converted_;
    std::size_t handed_out_ = 0;  // of converted_
    bool ended_ = false;
};

}  // namespace torvikan
