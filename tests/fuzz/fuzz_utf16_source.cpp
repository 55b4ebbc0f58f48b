// Reads arbitrary bytes as UTF-16 through utf16_source, in arbitrary read
// sizes on both sides, and checks the UTF-8 it hands out against a decoder
// of this file's own, written apart from the program's conversion code so
// that a mistake there cannot also hide in what the answer should be.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf16_source.hpp"

namespace {

// A pseudo-random length from 1 to `most`.
struct lengths {
    std::uint32_t state;
    std::size_t most;
    std::size_t next() {
        state = state * 1664525U + 1013904223U;
        return 1 + (state >> 16) % most;
    }
};

// Hands out the input in uneven reads.
class uneven_reads final : public torvikan::byte_source {
public:
    uneven_reads(std::string_view input, lengths sizes) : input_(input), sizes_(sizes) {}

    std::ptrdiff_t read_some(std::span<char> buffer) override {
        const std::size_t count = std::min({buffer.size(), sizes_.next(), input_.size()});
        std::copy_n(input_.begin(), count, buffer.begin());
        input_.remove_prefix(count);
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    std::string_view input_;
    lengths sizes_;
};

void append_utf8(std::string& out, std::uint32_t code_point) {
    const auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    if (code_point < 0x80) {
        put(code_point);
    } else if (code_point < 0x800) {
        put(0xC0 + code_point / 64);
        put(0x80 + code_point % 64);
    } else if (code_point < 0x10000) {
        put(0xE0 + code_point / 4096);
        put(0x80 + code_point / 64 % 64);
        put(0x80 + code_point % 64);
    } else {
        put(0xF0 + code_point / 262144);
        put(0x80 + code_point / 4096 % 64);
        put(0x80 + code_point / 64 % 64);
        put(0x80 + code_point % 64);
    }
}

// UTF-16 bytes as UTF-8: a surrogate that is not half of a high-low pair,
// and a last byte with no second, each stand for U+FFFD.
std::string expected_utf8(std::string_view bytes, bool little_endian) {
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t first = static_cast<unsigned char>(bytes[i]);
        const std::uint32_t second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(little_endian ? second * 256 + first : first * 256 + second);
    }
    const auto within = [](std::uint32_t unit, std::uint32_t low, std::uint32_t high) {
        return unit >= low && unit <= high;
    };
    std::string utf8;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        if (within(unit, 0xD800, 0xDBFF) && i + 1 < units.size() &&
            within(units[i + 1], 0xDC00, 0xDFFF)) {
            ++i;
            append_utf8(utf8, 0x10000 + (unit - 0xD800) * 1024 + (units[i] - 0xDC00));
        } else {
            append_utf8(utf8, within(unit, 0xD800, 0xDFFF) ? 0xFFFD : unit);
        }
    }
    if (bytes.size() % 2 != 0) {
        append_utf8(utf8, 0xFFFD);
    }
    return utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const bool little_endian = provider.ConsumeBool();
    const auto ahead_size = provider.ConsumeIntegralInRange<std::size_t>(0, 64);
    const auto most_read = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    const auto most_taken = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    const auto seed = provider.ConsumeIntegral<std::uint32_t>();
    const std::string input = provider.ConsumeRemainingBytesAsString();
    const std::string_view read_ahead = std::string_view(input).substr(0, ahead_size);

    uneven_reads bytes(std::string_view(input).substr(read_ahead.size()), {seed, most_read});
    torvikan::utf16_source source(bytes,
                                  little_endian ? torvikan::utf16_source::byte_order::little_endian
                                                : torvikan::utf16_source::byte_order::big_endian,
                                  read_ahead);
    lengths taken{~seed, most_taken};
    std::string utf8;
    for (;;) {
        // Room of exactly the size asked, so that AddressSanitizer sees an
        // overrun.
        std::vector<char> room(taken.next());
        const std::ptrdiff_t count = source.read_some(room);
        if (count < 0 || static_cast<std::size_t>(count) > room.size()) {
            std::abort();  // an error from input that has none, or too much
        }
        if (count == 0) {
            break;
        }
        utf8.append(room.data(), static_cast<std::size_t>(count));
    }
    std::vector<char> room(1);
    if (source.read_some(room) != 0 || utf8 != expected_utf8(input, little_endian)) {
        std::abort();  // more after the end, or other text
    }
    return 0;
}
