#include "dialogue/title_banner.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

// The banner is composed at compile time from a table of glyphs, so the text
// the program writes and the letter shapes below cannot drift apart.
namespace torvikan {
namespace {

struct glyph {
    char letter;
    // cppcheck-suppress unusedStructMember ; read in a template it does not follow
    std::array<std::string_view, 6> rows;
};

constexpr std::array<glyph, 11> glyphs{{
    {'A', {"░█████╗░", "██╔══██╗", "███████║", "██╔══██║", "██║░░██║", "╚═╝░░╚═╝"}},
    {'B', {"██████╗░", "██╔══██╗", "██████╦╝", "██╔══██╗", "██████╦╝", "╚═════╝░"}},
    {'E', {"███████╗", "██╔════╝", "█████╗░░", "██╔══╝░░", "███████╗", "╚══════╝"}},
    {'I', {"██╗", "██║", "██║", "██║", "██║", "╚═╝"}},
    {'K', {"██╗░░██╗", "██║░██╔╝", "█████═╝░", "██╔═██╗░", "██║░╚██╗", "╚═╝░░╚═╝"}},
    {'N', {"███╗░░██╗", "████╗░██║", "██╔██╗██║", "██║╚████║", "██║░╚███║", "╚═╝░░╚══╝"}},
    {'O', {"░█████╗░", "██╔══██╗", "██║░░██║", "██║░░██║", "╚█████╔╝", "░╚════╝░"}},
    {'R', {"██████╗░", "██╔══██╗", "██████╔╝", "██╔══██╗", "██║░░██║", "╚═╝░░╚═╝"}},
    {'T', {"████████╗", "╚══██╔══╝", "░░░██║░░░", "░░░██║░░░", "░░░██║░░░", "░░░╚═╝░░░"}},
    {'V', {"██╗░░░██╗", "██║░░░██║", "╚██╗░██╔╝", "░╚████╔╝░", "░░╚██╔╝░░", "░░░╚═╝░░░"}},
    {'Y', {"██╗░░░██╗", "╚██╗░██╔╝", "░╚████╔╝░", "░░╚██╔╝░░", "░░░██║░░░", "░░░╚═╝░░░"}},
}};

constexpr std::string_view word_gap = "\u2003\u2003";  // two EM SPACEs

// Each entry is one text line of the banner; words are separated by spaces
// here and by `word_gap` in the banner. An empty entry is an empty line.
constexpr std::array<std::string_view, 6> layout{
    "",
    "",
    "TORVIKAN",
    "",
    "BOT BY BEVRY",
    "",
};
constexpr std::string_view last_line = "    ";

constexpr const glyph& glyph_of(char letter) {
    const auto found = std::ranges::find(glyphs, letter, &glyph::letter);
    if (found == glyphs.end()) {
        throw "no glyph for this letter";  // a compile error in constant evaluation
    }
    return *found;
}

// Calls `emit` with every piece of the banner, in order.
template <class Emit>
constexpr void for_each_piece(Emit emit) {
    bool first_line = true;
    auto start_line = [&] {
        if (!first_line) {
            emit(std::string_view{"\n"});
        }
        first_line = false;
    };
    for (const std::string_view text : layout) {
        if (text.empty()) {
            start_line();
            continue;
        }
        for (std::size_t row = 0; row < 6; ++row) {
            start_line();
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == ' ') {
                    emit(word_gap);
                } else {
                    emit(glyph_of(text[i]).rows[row]);
                }
            }
        }
    }
    start_line();
    emit(last_line);
}

constexpr std::size_t banner_size() {
    std::size_t size = 0;
    for_each_piece([&](std::string_view piece) { size += piece.size(); });
    return size;
}

constexpr auto compose_banner() {
    std::array<char, banner_size()> text{};
    std::size_t at = 0;
    for_each_piece([&](std::string_view piece) {
        for (const char byte : piece) {
            text[at++] = byte;
        }
    });
    return text;
}

constexpr auto banner_bytes = compose_banner();

}  // namespace

const std::string_view title_banner{banner_bytes.data(), banner_bytes.size()};

}  // namespace torvikan
