/*
 * Checks the title banner against a fixture file and then by its shape. The bytes are decoded to
 * code points and split at line feeds, so that widths and columns count characters rather than
 * bytes. The tests on single rows rely on that split: rows 2 to 7 counted from zero are the title,
 * 9 to 14 the credit line.
 */
#include "dialogue/title_banner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures.hpp"

namespace torvikan {
namespace {

// Decodes well-formed UTF-8; the banner holds nothing else.
std::u32string decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: 0F for three bytes. For E2 96 88 that
        // gives 2, then 96 and finally 2588 in hex, the full block. A single byte is taken whole
        // because the mask would drop one of its seven bits.
        char32_t code = length == 1 ? lead : lead & (0xFFU >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
        }
        out += code;
        i += length;
    }
    return out;
}

std::vector<std::u32string> banner_lines() {
    // Starting with one empty line gives back() something to append to, and makes 16 line feeds
    // yield 17 lines.
    std::vector<std::u32string> lines(1);
    for (const char32_t c : decode(title_banner)) {
        if (c == U'\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

TEST(title_banner, is_the_fixtures_bytes_without_the_line_end) {
    EXPECT_EQ(std::string(title_banner) + "\n", fixtures::read("title_banner.txt"));
}

TEST(title_banner, has_seventeen_lines_of_the_right_widths) {
    const auto lines = banner_lines();
    ASSERT_EQ(lines.size(), 17U);
    // The widths add up to 904, and the 16 line feeds between the lines bring the total to the 920
    // code points checked below.
    const std::vector<std::size_t> widths{
        0, 0, 62, 62, 62, 62, 62, 62, 0, 88, 88, 88, 88, 88, 88, 0, 4};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), widths[i]) << "line " << i + 1;
    }
    EXPECT_EQ(lines[16], U"    ");
    EXPECT_EQ(decode(title_banner).size(), 920U);
    EXPECT_FALSE(title_banner.ends_with('\n'));
}

TEST(title_banner, uses_only_blocks_shades_double_lines_and_em_spaces) {
    const std::u32string allowed = U"\u2588\u2591\u2550\u2551\u2554\u2557\u255A\u255D\u2566\u2003";
    const auto lines = banner_lines();
    // The last line is left out because it holds ordinary spaces, which are not in the allowed
    // set.
    for (std::size_t i = 2; i < 15; ++i) {
        for (const char32_t c : lines[i]) {
            EXPECT_NE(allowed.find(c), std::u32string::npos) << "line " << i + 1;
        }
    }
}

TEST(title_banner, separates_the_credit_words_by_two_em_spaces) {
    const auto lines = banner_lines();
    for (std::size_t i = 2; i < 8; ++i) {
        EXPECT_EQ(std::ranges::count(lines[i], U'\u2003'), 0) << "line " << i + 1;
    }
    for (std::size_t i = 9; i < 15; ++i) {
        const std::u32string& row = lines[i];
        // Four em spaces in the whole row, with two at column 25 and two at 44, leave none for any
        // other place.
        EXPECT_EQ(std::ranges::count(row, U'\u2003'), 4) << "line " << i + 1;
        EXPECT_EQ(row.substr(25, 2), U"\u2003\u2003") << "after BOT, line " << i + 1;
        EXPECT_EQ(row.substr(44, 2), U"\u2003\u2003") << "after BY, line " << i + 1;
    }
}

TEST(title_banner, draws_b_and_r_with_their_own_corners) {
    const auto lines = banner_lines();
    // B opens the credit line; R is the third letter of the title (after T 9, O 8).
    EXPECT_EQ(lines[11].substr(0, 8), U"██████╦╝");
    EXPECT_EQ(lines[13].substr(0, 8), U"██████╦╝");
    // Column 17 is the sum of the widths of T and O, 9 and 8.
    EXPECT_EQ(lines[4].substr(17, 8), U"██████╔╝");
}

}  // namespace
}  // namespace torvikan
