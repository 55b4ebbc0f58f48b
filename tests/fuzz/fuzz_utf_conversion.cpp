// Converts arbitrary bytes between UTF-8 and UTF-16 in chunks of arbitrary
// sizes and checks that the chunks make no difference, that no conversion
// writes past the room it asks for, and that what comes out is well-formed:
// converting it there and back gives it again.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../unit/whole_text.hpp"
#include "console/utf_conversion.hpp"

namespace {

using torvikan::utf16_to_utf8;
using torvikan::utf8_to_utf16;

// The next chunk's length, from the fuzzer's own sequence.
struct chunk_lengths {
    std::uint32_t state;
    std::size_t next(std::size_t left) {
        state = state * 1664525U + 1013904223U;
        return std::min<std::size_t>(left, (state >> 16) % 9);
    }
};

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Each chunk is converted into room of exactly the stated size, so that an
// overrun reaches memory AddressSanitizer watches.
std::u16string to_utf16_in_chunks(std::string_view bytes, chunk_lengths lengths) {
    utf8_to_utf16 converter;
    std::u16string units;
    while (!bytes.empty()) {
        const std::string_view chunk = bytes.substr(0, lengths.next(bytes.size()));
        bytes.remove_prefix(chunk.size());
        std::vector<char16_t> room(utf8_to_utf16::max_units(chunk.size()));
        units.append(room.data(), converter.convert(chunk, room));
    }
    std::vector<char16_t> room(utf8_to_utf16::max_units(0));
    units.append(room.data(), converter.finish(room));
    return units;
}

std::string to_utf8_in_chunks(std::u16string_view units, chunk_lengths lengths) {
    utf16_to_utf8 converter;
    std::string bytes;
    while (!units.empty()) {
        const std::u16string_view chunk = units.substr(0, lengths.next(units.size()));
        units.remove_prefix(chunk.size());
        std::vector<char> room(utf16_to_utf8::max_bytes(chunk.size()));
        bytes.append(room.data(), converter.convert(chunk, room));
    }
    std::vector<char> room(utf16_to_utf8::max_bytes(0));
    bytes.append(room.data(), converter.finish(room));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const chunk_lengths lengths{provider.ConsumeIntegral<std::uint32_t>()};
    const std::string input = provider.ConsumeRemainingBytesAsString();

    // The bytes as UTF-8.
    const std::u16string units = torvikan::to_utf16(input);
    require(to_utf16_in_chunks(input, lengths) == units);
    const std::string bytes = torvikan::to_utf8(units);
    require(to_utf8_in_chunks(units, lengths) == bytes);
    require(torvikan::to_utf16(bytes) == units);

    // The same bytes as UTF-16 units, lone surrogates and all.
    std::u16string raw_units;
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
        raw_units += static_cast<char16_t>(static_cast<unsigned char>(input[i]) |
                                           static_cast<unsigned char>(input[i + 1]) << 8);
    }
    const std::string raw_bytes = torvikan::to_utf8(raw_units);
    require(to_utf8_in_chunks(raw_units, lengths) == raw_bytes);
    require(torvikan::to_utf8(torvikan::to_utf16(raw_bytes)) == raw_bytes);
    return 0;
}
