#include "platform/windows/text_output.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/utf_conversion.hpp"
#include "scripted_stream.hpp"
#include "whole_text.hpp"

namespace torvikan {
namespace {

TEST(text_output, writes_each_lf_as_cr_lf_in_one_call_when_the_staging_holds_it) {
    scripted_stream<char> file;
    text_output out(file);
    std::array<char, 64> staging{};
    ASSERT_EQ(out.write({"\n    Create\n", "", "    \n"}, staging), 0U);
    EXPECT_EQ(file.offered, (std::vector<std::string>{"\r\n    Create\r\n    \r\n"}));
}

TEST(text_output, goes_out_in_staging_sized_calls_with_no_cr_lf_torn_apart) {
    // Two is the smallest staging that holds a CR LF. With 3, filling blindly would give "ID:" and
    // then " a\r", leaving the LF for the next call.
    for (const std::size_t size : {2U, 3U, 5U, 8U}) {
        scripted_stream<char> file;
        text_output out(file);
        std::vector<char> staging(size);
        ASSERT_EQ(out.write({"ID: ", "a\nb\n\n", "c"}, staging), 0U) << size;
        EXPECT_EQ(file.all_taken(), "ID: a\r\nb\r\n\r\nc") << size;
        for (const std::string& call : file.offered) {
            EXPECT_LE(call.size(), size);
            EXPECT_NE(call.back(), '\r') << "a CR without its LF, staging of " << size;
        }
    }
}

// Long text in every width of character, none of them on a slice's
// boundary.
std::string long_text() {
    // The single "x" shifts the ten-byte groups that follow, of 2, 3, 4 and 1 bytes, off the round
    // offsets.
    std::string text = "x";
    while (text.size() < 3 * text_output::slice_bytes) {
        text += "é中😀\n";
    }
    return text;
}

TEST(text_output, gives_a_console_utf16_in_slices_of_whole_characters) {
    const std::string text = long_text();
    scripted_stream<char16_t> console;
    text_output out(console);
    // The extra 7 bytes keep the end of the staging from lining up with the end of a slice.
    std::vector<char> staging(text_output::slice_bytes * 2 + 7);
    ASSERT_EQ(out.write({text.substr(0, 1000), text.substr(1000)}, staging), 0U);

    std::string expected;
    for (const char byte : text) {
        expected += byte == '\n' ? "\r\n" : std::string(1, byte);
    }
    EXPECT_EQ(console.all_taken(), to_utf16(expected));
    EXPECT_GT(console.offered.size(), 3U);
    for (const std::u16string& call : console.offered) {
        EXPECT_LE(call.size(), utf8_to_utf16::max_units(text_output::slice_bytes));
        EXPECT_FALSE(call.back() >= 0xD800 && call.back() <= 0xDBFF) << "a call ends inside a pair";
    }
}

TEST(text_output, shows_bytes_that_are_not_utf8_on_a_console_as_the_replacement_character) {
    scripted_stream<char16_t> console;
    text_output out(console);
    std::array<char, 64> staging{};
    // FF can never start a character and is replaced at once. E4 B8 is an unfinished character
    // that becomes one U+FFFD when the write ends, rather than being kept for a later write.
    ASSERT_EQ(out.write({"a\xFF", "b\n", "\xE4\xB8"}, staging), 0U);
    EXPECT_EQ(console.all_taken(), u"a\uFFFDb\r\n\uFFFD");
}

TEST(text_output, fails_with_the_error_of_the_call) {
    missing_stream missing;
    std::array<char, 64> staging{};
    EXPECT_EQ(text_output(missing).write({"ID: "}, staging), windows_error::invalid_handle);

    scripted_stream<char16_t> console;
    // The first call takes "I" and the second fails, so an error after partial progress must still
    // reach the caller.
    console.results = {{true, 1, 0}, {false, 0, windows_error::no_data}};
    EXPECT_EQ(text_output(console).write({"ID: "}, staging), windows_error::no_data);
}

}  // namespace
}  // namespace torvikan
