// Feeds the line reader arbitrary bytes in arbitrary read sizes and checks
// that nothing is lost, added or changed: the answers, each with the
// terminator it removed, put back together give the input exactly, but for
// a byte-order mark that starts it, which alone is dropped; after a UTF-16
// mark they give the rest of the input as UTF-8. Also checks, for input
// that is not UTF-16, that a line is answered from the bytes at hand,
// without a further read, once its terminator has arrived (a lone CR must
// never wait).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../unit/whole_text.hpp"
#include "console/line_reader.hpp"
#include "console/utf_conversion.hpp"

namespace {

// Hands out the input in pseudo-random read sizes, and remembers where the
// last read began.
class uneven_reads final : public torvikan::byte_source {
public:
    uneven_reads(std::string_view input, std::uint32_t seed) : input_(input), state_(seed) {}

    std::ptrdiff_t read_some(std::span<char> buffer) override {
        last_read_from = fed;
        state_ = state_ * 1664525U + 1013904223U;
        const std::size_t offered = 1 + (state_ >> 16) % 17;
        const std::size_t count = std::min({buffer.size(), offered, input_.size() - fed});
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(fed), count, buffer.begin());
        fed += count;
        return static_cast<std::ptrdiff_t>(count);
    }

    std::size_t fed = 0;
    std::size_t last_read_from = 0;

private:
    std::string_view input_;
    std::uint32_t state_;
};

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16le_mark = "\xFF\xFE";
constexpr std::string_view utf16be_mark = "\xFE\xFF";

// UTF-16 bytes after their mark as UTF-8; a last odd byte is U+FFFD.
std::string utf16_as_utf8(std::string_view bytes, bool little_endian) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units +=
            static_cast<char16_t>(little_endian ? (second << 8) | first : (first << 8) | second);
    }
    if (bytes.size() % 2 != 0) {
        units += torvikan::replacement_character;
    }
    return torvikan::to_utf8(units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto step = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
    const auto read_seed = provider.ConsumeIntegral<std::uint32_t>();
    const std::string input = provider.ConsumeRemainingBytesAsString();
    const bool utf16 = input.starts_with(utf16le_mark) || input.starts_with(utf16be_mark);
    const std::size_t dropped = input.starts_with(utf8_mark) ? utf8_mark.size() : 0;
    const std::string expected =
        utf16 ? utf16_as_utf8(std::string_view(input).substr(utf16le_mark.size()),
                              input.starts_with(utf16le_mark))
              : input.substr(dropped);

    uneven_reads source(input, read_seed);
    torvikan::line_reader reader(source, step);

    std::string rebuilt;
    // Two answers in turn, as the dialogue asks.
    std::array<torvikan::byte_buffer, 2> answers;
    for (std::size_t turn = 0;; ++turn) {
        torvikan::byte_buffer& line = answers.at(turn % 2);
        const torvikan::read_status status = reader.read_line(line);
        // The LF of a CR LF that a read cut in two is dropped before the line.
        if (rebuilt.ends_with('\r') &&
            std::string_view(expected).substr(rebuilt.size()).starts_with('\n')) {
            rebuilt += '\n';
        }
        if (status != torvikan::read_status::line) {
            break;
        }
        rebuilt += line.view();
        const std::size_t terminator_at = dropped + rebuilt.size();
        rebuilt += reader.terminator();
        if (reader.terminator().empty()) {
            if (source.fed != input.size()) {
                std::abort();  // an unterminated line before the end of input
            }
        } else if (!utf16 && source.last_read_from > terminator_at) {
            std::abort();  // read on after the terminator had arrived
        }
        if (line.view().find_first_of("\r\n") != std::string::npos) {
            std::abort();  // a terminator left inside an answer
        }
    }
    if (rebuilt != expected) {
        std::abort();
    }
    return 0;
}
