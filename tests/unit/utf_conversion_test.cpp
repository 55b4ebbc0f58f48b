/*
 * Checks the two streaming converters between UTF-8 and UTF-16. Each keeps an unfinished character
 * between convert calls and gives it up in finish, so the result must not depend on where the
 * input is cut. Helpers convert a text in two chunks, and the parameterised tests repeat this for
 * every possible cut, with well-formed text in both directions and ill-formed text in one. Two
 * last tests go through the input one byte or unit at a time and reuse a converter after finish.
 */
#include "console/utf_conversion.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace torvikan {
namespace {

using namespace std::string_literals;

// Converts `bytes` in two chunks cut at `cut`, as two reads or two buffers
// would hand them over.
std::u16string utf16_in_two_chunks(std::string_view bytes, std::size_t cut) {
    utf8_to_utf16 converter;
    // The extra unit is room for the U+FFFD that finish writes when the input stops inside a
    // character.
    std::u16string units(utf8_to_utf16::max_units(bytes.size()) + 1, u'\0');
    std::size_t count = converter.convert(bytes.substr(0, cut), units);
    // Each call writes behind the units already produced, and the count at the end trims the
    // unused room.
    count += converter.convert(bytes.substr(cut), std::span(units).subspan(count));
    count += converter.finish(std::span(units).subspan(count));
    units.resize(count);
    return units;
}

std::string utf8_in_two_chunks(std::u16string_view units, std::size_t cut) {
    utf16_to_utf8 converter;
    // The extra three bytes are for finish again: U+FFFD takes three bytes in UTF-8.
    std::string bytes(utf16_to_utf8::max_bytes(units.size()) + 3, '\0');
    std::size_t count = converter.convert(units.substr(0, cut), bytes);
    count += converter.convert(units.substr(cut), std::span(bytes).subspan(count));
    count += converter.finish(std::span(bytes).subspan(count));
    bytes.resize(count);
    return bytes;
}

struct conversion_case {
    std::string name;
    std::string utf8;
    std::u16string utf16;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a case instead of its
// raw contents.
void PrintTo(const conversion_case& c, std::ostream* out) { *out << c.name; }

// Well-formed text, both ways, cut between every two bytes or units.
class well_formed : public testing::TestWithParam<conversion_case> {};

TEST_P(well_formed, converts_both_ways_wherever_it_is_cut) {
    const conversion_case& c = GetParam();
    // The cut runs from 0 up to and including the size, so an empty first chunk and an empty
    // second chunk are covered too.
    for (std::size_t cut = 0; cut <= c.utf8.size(); ++cut) {
        EXPECT_EQ(utf16_in_two_chunks(c.utf8, cut), c.utf16) << "cut after byte " << cut;
    }
    for (std::size_t cut = 0; cut <= c.utf16.size(); ++cut) {
        EXPECT_EQ(utf8_in_two_chunks(c.utf16, cut), c.utf8) << "cut after unit " << cut;
    }
}

// The "nul" case needs the s suffix, as a plain literal would end at its zero byte when turned
// into a string. The case names become test names, so they must be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    texts, well_formed,
    testing::Values(conversion_case{"empty", "", u""},
                    conversion_case{"ascii", "123456789012345678\r\n", u"123456789012345678\r\n"},
                    conversion_case{"nul", "a\0b"s, u"a\0b"s},
                    conversion_case{"two_bytes", "é Ж ß", u"é Ж ß"},
                    conversion_case{"three_bytes", "中文 Ω €", u"中文 Ω €"},
                    conversion_case{"four_bytes", "😀𝄞", u"😀𝄞"},
                    conversion_case{"mixed_scripts", "é42ΩЖ中😀", u"é42ΩЖ中😀"},
                    conversion_case{"edges_of_each_length",
                                    "\x7f\u0080\u07ff\u0800\uD7FF\uE000\uFFFD\uFFFF\U00010000"
                                    "\U0010FFFF",
                                    u"\x7f\u0080\u07ff\u0800\uD7FF\uE000\uFFFD\uFFFF\U00010000"
                                    u"\U0010FFFF"},
                    conversion_case{"banner_blocks", "██╗░╚═╝", u"██╗░╚═╝"}),
    [](const auto& test) { return test.param.name; });

// Bytes that are not UTF-8: one U+FFFD for each maximal subpart, whatever
// the chunks.
class ill_formed_utf8 : public testing::TestWithParam<conversion_case> {};

TEST_P(ill_formed_utf8, replaces_each_maximal_subpart_wherever_it_is_cut) {
    const conversion_case& c = GetParam();
    for (std::size_t cut = 0; cut <= c.utf8.size(); ++cut) {
        EXPECT_EQ(utf16_in_two_chunks(c.utf8, cut), c.utf16) << "cut after byte " << cut;
    }
}

// The number of replacements depends on how far a sequence was still valid. E4 B8 before "z" is a
// good beginning and becomes one U+FFFD, while E0 cannot be followed by 80, so E0 80 AF becomes
// three. In F0 9F C3 A9 the broken beginning is replaced once and the lead byte C3 that ends it
// still starts its own character.
INSTANTIATE_TEST_SUITE_P(
    bytes, ill_formed_utf8,
    testing::Values(
        conversion_case{"lone_continuation", "a\x80z", u"a\uFFFDz"},
        conversion_case{"continuations_each_replaced", "\x80\xbf", u"\uFFFD\uFFFD"},
        conversion_case{"never_used_bytes", "\xc0\xc1\xf5\xff", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        conversion_case{"overlong_two_bytes", "\xc0\xaf", u"\uFFFD\uFFFD"},
        conversion_case{"overlong_three_bytes", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        conversion_case{"overlong_four_bytes", "\xf0\x8f\xbf\xbf", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        conversion_case{"surrogate_in_utf8", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        conversion_case{"past_10ffff", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        conversion_case{"truncated_three_bytes", "\xe4\xb8z", u"\uFFFDz"},
        conversion_case{"truncated_four_bytes", "\xf0\x9f\x98z", u"\uFFFDz"},
        conversion_case{"truncated_then_lead", "\xf0\x9f\xc3\xa9", u"\uFFFDé"},
        conversion_case{"truncated_at_the_end", "ab\xf0\x9f\x98", u"ab\uFFFD"},
        conversion_case{"lead_at_the_end", "ab\xc3", u"ab\uFFFD"},
        // The example of the Unicode Standard's section 3.9.
        conversion_case{"unicode_example",
                        "\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64",
                        u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"}),
    [](const auto& test) { return test.param.name; });

// Lone surrogates in UTF-16: one U+FFFD each, whatever the chunks.
class ill_formed_utf16 : public testing::TestWithParam<conversion_case> {};

TEST_P(ill_formed_utf16, replaces_each_lone_surrogate_wherever_it_is_cut) {
    const conversion_case& c = GetParam();
    for (std::size_t cut = 0; cut <= c.utf16.size(); ++cut) {
        EXPECT_EQ(utf8_in_two_chunks(c.utf16, cut), c.utf8) << "cut after unit " << cut;
    }
}

// The literals are split before "b" because it is a hex digit and would otherwise be read as part
// of the escape. In two_highs_then_low the first high surrogate is replaced, and the second must
// still be free to pair with the low one.
INSTANTIATE_TEST_SUITE_P(
    units, ill_formed_utf16,
    testing::Values(conversion_case{"lone_high",
                                    "a\uFFFDb",
                                    u"a\xD83D"
                                    u"b"},
                    conversion_case{"lone_low",
                                    "a\uFFFDb",
                                    u"a\xDE00"
                                    u"b"},
                    conversion_case{"high_at_the_end", "ab\uFFFD", u"ab\xD83D"},
                    conversion_case{"two_highs_then_low", "\uFFFD😀", u"\xD83D\xD83D\xDE00"},
                    conversion_case{"low_then_high", "\uFFFD\uFFFD", u"\xDE00\xD83D"}),
    [](const auto& test) { return test.param.name; });

TEST(utf_conversion, converts_chunks_of_one_byte_or_unit_within_the_stated_room) {
    const std::string bytes = "é42\xe4\xb8ΩЖ\xf0\x9f中😀\xff";
    const std::u16string expected = u"é42\uFFFDΩЖ\uFFFD中😀\uFFFD";

    utf8_to_utf16 to_utf16;
    std::u16string units;
    // Room for a single byte must hold more than one unit: the last byte of an emoji brings both
    // halves of its pair in one call.
    std::array<char16_t, utf8_to_utf16::max_units(1)> unit_room{};
    for (const char byte : bytes) {
        // The conversion is an argument, so it has filled the room before append copies from it.
        units.append(unit_room.data(), to_utf16.convert({&byte, 1}, unit_room));
    }
    units.append(unit_room.data(), to_utf16.finish(unit_room));
    EXPECT_EQ(units, expected);

    utf16_to_utf8 to_utf8;
    std::string back;
    std::array<char, utf16_to_utf8::max_bytes(1)> byte_room{};
    // The units already hold U+FFFD where the bytes were broken, so the way back yields
    // well-formed text and not the original bytes.
    for (const char16_t unit : units) {
        back.append(byte_room.data(), to_utf8.convert({&unit, 1}, byte_room));
    }
    back.append(byte_room.data(), to_utf8.finish(byte_room));
    EXPECT_EQ(back, "é42\uFFFDΩЖ\uFFFD中😀\uFFFD");
}

TEST(utf_conversion, starts_afresh_after_finishing) {
    utf8_to_utf16 to_utf16;
    std::array<char16_t, 8> units{};
    // The lone E0 is held back, so convert yields nothing and finish turns it into one U+FFFD. The
    // next sequence, C3 80, is chosen because its second byte lies below A0, the least that E0
    // allows; a range left over from E0 would reject it.
    EXPECT_EQ(to_utf16.convert("\xe0", units), 0U);
    EXPECT_EQ(to_utf16.finish(units), 1U);
    EXPECT_EQ(units[0], u'\uFFFD');
    // E0 narrows the range of its next byte; a new sequence must not keep it.
    ASSERT_EQ(to_utf16.convert("\xc3\x80", units), 1U);
    EXPECT_EQ(units[0], u'\u00C0');
}

}  // namespace
}  // namespace torvikan
