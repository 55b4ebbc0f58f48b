/*
 * Feeds scripted bytes to line_reader and checks the lines, statuses and terminators it gives
 * back. The input comes from scripted_reads, which hands out one chunk a read, so a case decides
 * where a CR LF, a byte order mark or a UTF-16 unit is cut in two. Rows of reader_case run through
 * one parameterized test; the single tests after it count reads, rebuild the input, go on after
 * its end and ask for more memory than there is. Expected text is UTF-8, also where the input is
 * UTF-16.
 */
#include "console/line_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "scripted_reads.hpp"

namespace torvikan {
namespace {

using namespace std::string_literals;

using scripted_input = scripted_reads<char>;

// U+FEFF in UTF-8: dropped where it starts the input, text anywhere else.
const std::string mark = "\xEF\xBB\xBF";

// U+FEFF in UTF-16: where it starts the input, the rest is UTF-16.
const std::string le_mark = "\xFF\xFE";
const std::string be_mark = "\xFE\xFF";

// U+FFFD in UTF-8: what a lone surrogate or a last odd byte becomes.
const std::string replacement = "\xEF\xBF\xBD";

// The units as UTF-16 bytes, little- or big-endian.
std::string utf16le(std::u16string_view units) {
    // Units go out one by one, low byte first: U+20AC becomes AC 20, and '4' becomes 34 00.
    // Surrogates are not checked or paired, so a case can pass a lone one, or cut a pair between
    // two reads.
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The high byte comes first here, so U+20AC becomes 20 AC and an LF ends in 0A. That lets
// odd_final_byte_is_no_line_end add a single 0A and check that half a unit does not end the line.
std::string utf16be(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

// `bytes` in reads of `size` bytes each (the last may be shorter).
std::vector<std::string> in_reads_of(std::size_t size, std::string_view bytes) {
    // substr stops at the end of the bytes, so 7 bytes in reads of 3 come out as 3, 3 and 1. A
    // size of zero would never advance the loop.
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        reads.emplace_back(bytes.substr(at, size));
    }
    return reads;
}

// One row: the input, the lines expected from it and how it ends. The rows are filled by position,
// so one that sets step must also spell out last and fails_at_end before it.
struct reader_case {
    std::string name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    read_status last = read_status::end_of_input;
    bool fails_at_end = false;
    // Passed to the reader's constructor. The small values, 1, 4, 7 and 8, put lines, terminators
    // and marks across the edge of what one read brings.
    std::size_t step = 4096;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failed case; without
// it, the parameter would be shown as raw bytes.
void PrintTo(const reader_case& c, std::ostream* out) { *out << c.name; }

// Holds no state; it ties reader_case to the test below. The suites' prefixes let a name such as
// mark_split_across_reads stand in two of them, but within one suite a name must be unique and
// made of letters, digits and underscores.
class line_reader_cases : public testing::TestWithParam<reader_case> {};

TEST_P(line_reader_cases, yields_each_line_without_its_terminator) {
    const reader_case& c = GetParam();
    // The chunks are copied because scripted_reads eats them as it goes and the parameter is
    // const.
    scripted_input input{{c.chunks.begin(), c.chunks.end()}, c.fails_at_end};
    line_reader reader(input, c.step);
    // Two answers in turn, as the dialogue asks: bytes read past one line
    // must reach the next answer, whichever buffer it is.
    std::array<byte_buffer, 2> answers;
    std::size_t turn = 0;
    for (const std::string& expected : c.lines) {
        byte_buffer& line = answers.at(turn++ % 2);
        ASSERT_EQ(reader.read_line(line), read_status::line);
        EXPECT_EQ(line.view(), expected);
    }
    EXPECT_EQ(reader.read_line(answers.at(turn % 2)), c.last);
}

// LF, CR and CR LF each end a line. In "mixed", the input d CR CR LF e gives d, then an empty line
// closed by the CR LF, then e, which the end of the input closes. A failure does not close a line:
// after 42 LF AD a failed read yields 42 and then failed, without AD. In crlf_at_buffer_edge, a
// read of 4 bytes takes abc and the CR, so the LF comes in a later read and must not count as an
// empty line.
INSTANTIATE_TEST_SUITE_P(
    streams, line_reader_cases,
    testing::Values(
        reader_case{"lf", {"42\nADMIN\n"}, {"42", "ADMIN"}},
        reader_case{"crlf", {"42\r\nADMIN\r\n"}, {"42", "ADMIN"}},
        reader_case{"lone_cr", {"42\rADMIN\r"}, {"42", "ADMIN"}},
        reader_case{"mixed", {"a\rb\r\nc\nd\r\r\ne"}, {"a", "b", "c", "d", "", "e"}},
        reader_case{"empty_lines", {"\n\r\n\r\n"}, {"", "", ""}},
        reader_case{"only_crs", {"\r\r\r"}, {"", "", ""}},
        reader_case{"crlf_split_across_reads", {"42\r", "\nADMIN\n"}, {"42", "ADMIN"}},
        reader_case{"cr_then_end_of_input", {"42\r"}, {"42"}},
        reader_case{"cr_then_lf_then_end", {"42\r", "\n"}, {"42"}},
        reader_case{"last_line_unterminated", {"42\nADMIN"}, {"42", "ADMIN"}},
        reader_case{"line_across_reads", {"4", "2", "\n"}, {"42"}},
        reader_case{"keeps_spaces_and_tabs", {" \t42 \t\n"}, {" \t42 \t"}},
        reader_case{"keeps_nul_and_invalid_utf8", {"a\0b\xff\xc3\n"s}, {"a\0b\xff\xc3"s}},
        reader_case{"keeps_escape_sequences", {"\x1b[31mred\x1b[0m\n"}, {"\x1b[31mred\x1b[0m"}},
        reader_case{"line_longer_than_the_buffer",
                    {std::string(100, 'x') + "\ny"},
                    {std::string(100, 'x'), "y"},
                    read_status::end_of_input,
                    false,
                    7},
        reader_case{"crlf_at_buffer_edge",
                    {"abc\r\ndef\n"},
                    {"abc", "def"},
                    read_status::end_of_input,
                    false,
                    4},
        reader_case{"line_begun_in_bytes_read_ahead",
                    {"ab\ncdefghij\nk"},
                    {"ab", "cdefghij", "k"},
                    read_status::end_of_input,
                    false,
                    4},
        reader_case{"cr_ending_the_bytes_read_ahead",
                    {"a\nb\r", "\nc\n"},
                    {"a", "b", "c"},
                    read_status::end_of_input,
                    false,
                    8},
        reader_case{"nothing", {}, {}},
        reader_case{"read_error", {"42\n"}, {"42"}, read_status::failed, true},
        reader_case{"read_error_mid_line", {"42\nAD"}, {"42"}, read_status::failed, true},
        reader_case{"read_error_after_cr", {"42\r"}, {"42"}, read_status::failed, true}),
    [](const auto& test) { return test.param.name; });

// The mark is dropped once, and only as the first bytes of the input: of two marks in a row the
// second stays as text. Bytes that begin a mark but do not complete it are text too, so EF BB
// before an LF is a line of two bytes. A mark alone gives no line, while a mark and a CR LF give
// an empty one. Some literals are broken before 42 because a hex escape takes in the hex digits
// that follow it.
INSTANTIATE_TEST_SUITE_P(
    byte_order_marks, line_reader_cases,
    testing::Values(
        reader_case{"mark_at_the_start", {mark + "42\nADMIN\n"}, {"42", "ADMIN"}},
        reader_case{"mark_split_across_reads",
                    {"\xEF",
                     "\xBB\xBF"
                     "42\n"},
                    {"42"}},
        reader_case{"mark_a_byte_a_read", {"\xEF", "\xBB", "\xBF", "42\n"}, {"42"}},
        reader_case{"mark_with_a_one_byte_step",
                    {mark + "42\nADMIN"},
                    {"42", "ADMIN"},
                    read_status::end_of_input,
                    false,
                    1},
        reader_case{"mark_alone_is_no_answer", {mark}, {}},
        reader_case{"mark_then_an_empty_line", {mark + "\r\n42\n"}, {"", "42"}},
        reader_case{"mark_then_cr_then_lf_in_the_next_read", {mark + "\r", "\n42\n"}, {"", "42"}},
        reader_case{"mark_then_a_last_line_without_terminator", {mark + "42"}, {"42"}},
        reader_case{"only_the_first_of_two_marks", {mark + mark + "42\n"}, {mark + "42"}},
        reader_case{"mark_on_the_second_line", {"42\n" + mark + "ADMIN\n"}, {"42", mark + "ADMIN"}},
        reader_case{"mark_after_an_empty_first_line", {"\n" + mark + "42\n"}, {"", mark + "42"}},
        reader_case{"mark_after_a_lone_cr", {"\r", mark + "42\n"}, {"", mark + "42"}},
        reader_case{"mark_inside_an_answer", {"4" + mark + "2\n"}, {"4" + mark + "2"}},
        reader_case{"start_of_a_mark_then_end", {"\xEF"}, {"\xEF"}},
        reader_case{"start_of_a_mark_then_a_line_end", {"\xEF\xBB", "\n42\n"}, {"\xEF\xBB", "42"}},
        reader_case{"start_of_a_mark_then_text",
                    {"\xEF",
                     "\xBB"
                     "42\n"},
                    {"\xEF\xBB"
                     "42"}},
        reader_case{"read_error_inside_a_mark", {"\xEF\xBB"}, {}, read_status::failed, true},
        reader_case{"read_error_after_a_mark", {mark}, {}, read_status::failed, true}),
    [](const auto& test) { return test.param.name; });

// After a UTF-16 mark the lines are split as ever, from the text as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    utf16, line_reader_cases,
    testing::Values(
        reader_case{"le_lf", {le_mark + utf16le(u"42\nADMIN\n")}, {"42", "ADMIN"}},
        reader_case{"le_crlf", {le_mark + utf16le(u"42\r\nADMIN\r\n")}, {"42", "ADMIN"}},
        reader_case{"le_lone_cr", {le_mark + utf16le(u"42\rADMIN\r")}, {"42", "ADMIN"}},
        reader_case{
            "be_every_terminator", {be_mark + utf16be(u"a\rb\r\nc\nd")}, {"a", "b", "c", "d"}},
        reader_case{"le_beyond_ascii",
                    {le_mark + utf16le(u"b\u00F8t \u20AC\U0001F916\n")},
                    {"b\xC3\xB8t \xE2\x82\xAC\xF0\x9F\xA4\x96"}},
        reader_case{"be_beyond_ascii",
                    {be_mark + utf16be(u"b\u00F8t \u20AC\U0001F916\n")},
                    {"b\xC3\xB8t \xE2\x82\xAC\xF0\x9F\xA4\x96"}},
        reader_case{"keeps_nul_spaces_and_tabs", {le_mark + utf16le(u" a\0b\t\n"s)}, {" a\0b\t"s}},
        reader_case{"surrogate_pair_split_across_reads",
                    {le_mark + utf16le(u"a\xD83E"), utf16le(u"\xDD16\n")},
                    {"a\xF0\x9F\xA4\x96"}},
        reader_case{"le_units_split_across_reads",
                    in_reads_of(3, le_mark + utf16le(u"42\r\nb\u00F8t\U0001F916\r\n")),
                    {"42", "b\xC3\xB8t\xF0\x9F\xA4\x96"}},
        reader_case{"be_a_byte_a_read",
                    in_reads_of(1, be_mark + utf16be(u"42\rb\u00F8t\U0001F916\n")),
                    {"42", "b\xC3\xB8t\xF0\x9F\xA4\x96"}},
        reader_case{"cr_split_across_reads",
                    {le_mark + utf16le(u"42") + "\r", "\0"s + utf16le(u"\nADMIN\n")},
                    {"42", "ADMIN"}},
        reader_case{"crlf_split_across_reads",
                    {le_mark + utf16le(u"42\r"), utf16le(u"\nADMIN\n")},
                    {"42", "ADMIN"}},
        reader_case{"line_longer_than_the_step",
                    {le_mark + utf16le(std::u16string(100, u'x') + u"\ny")},
                    {std::string(100, 'x'), "y"},
                    read_status::end_of_input,
                    false,
                    7},
        reader_case{"odd_final_byte", {le_mark + utf16le(u"42\n") + "A"}, {"42", replacement}},
        reader_case{"odd_final_byte_is_no_line_end",
                    {be_mark + utf16be(u"42") + "\n"},
                    {"42" + replacement}},
        reader_case{"odd_final_byte_after_a_high_surrogate",
                    {le_mark + utf16le(u"a\xD83E") + "x"},
                    {"a" + replacement + replacement}},
        reader_case{"lone_surrogates",
                    {le_mark + utf16le(u"a\xD83E"
                                       u"b\n\xDD16\n\xD83E\n")},
                    {"a" + replacement + "b", replacement, replacement}},
        reader_case{
            "high_surrogate_at_the_end", {le_mark + utf16le(u"a\xD83E")}, {"a" + replacement}},
        reader_case{"nothing_after_a_le_mark", {le_mark}, {}},
        reader_case{"nothing_after_a_be_mark", {be_mark}, {}},
        reader_case{"mark_then_an_empty_line", {le_mark + utf16le(u"\r\n42\n")}, {"", "42"}},
        reader_case{"mark_split_across_reads", {"\xFF", "\xFE" + utf16le(u"42\n")}, {"42"}},
        reader_case{"text_in_the_read_after_the_mark", {be_mark, utf16be(u"42\n")}, {"42"}},
        reader_case{"a_second_mark_is_text", {le_mark + utf16le(u"\uFEFF42\n")}, {mark + "42"}},
        reader_case{"mark_on_the_second_line", {"42\n" + le_mark + "A\n"}, {"42", le_mark + "A"}},
        reader_case{
            "mark_after_an_empty_first_line", {"\r\n" + be_mark + "A\n"}, {"", be_mark + "A"}},
        reader_case{"mark_after_a_utf8_mark", {mark + le_mark + "42\n"}, {le_mark + "42"}},
        reader_case{"start_of_a_mark_then_text",
                    {"\xFE", "A\n"},
                    {"\xFE"
                     "A"}},
        reader_case{"start_of_a_mark_then_end", {"\xFF"}, {"\xFF"}},
        reader_case{"read_error_after_a_line",
                    {le_mark + utf16le(u"42\n")},
                    {"42"},
                    read_status::failed,
                    true},
        reader_case{"read_error_inside_a_unit",
                    {le_mark + utf16le(u"42\n") + "A"},
                    {"42"},
                    read_status::failed,
                    true},
        reader_case{"read_error_after_the_mark", {be_mark}, {}, read_status::failed, true}),
    [](const auto& test) { return test.param.name; });

// A CR may be the first half of a CR LF, but someone typing at a terminal would wait for an answer
// while the reader waited for the LF. So the line is due at once, and an LF that turns up first in
// the next read is dropped.
TEST(line_reader, answers_a_line_ended_by_cr_without_reading_further) {
    const std::vector<std::deque<std::string>> inputs{
        {"42\r", "\nADMIN\n"},
        {le_mark + utf16le(u"42\r"), utf16le(u"\nADMIN\n")},
    };
    for (const std::deque<std::string>& chunks : inputs) {
        SCOPED_TRACE(testing::PrintToString(chunks.front()));
        scripted_input input{chunks};
        line_reader reader(input);
        byte_buffer line;
        ASSERT_EQ(reader.read_line(line), read_status::line);
        EXPECT_EQ(line.view(), "42");
        // The source counts a read when it is asked, even if it has nothing, so a count of 1 shows
        // the reader did not go back for more.
        EXPECT_EQ(input.reads, 1) << "waited for a byte after the CR";
        ASSERT_EQ(reader.read_line(line), read_status::line);
        EXPECT_EQ(line.view(), "ADMIN");
        EXPECT_EQ(reader.terminator(), "\n");
    }
}

// Every byte is in a line or its terminator, but for the LF of a CR LF that
// a read cut in two, which the reader drops at the start of the next line.
TEST(line_reader, reports_the_terminators_it_removed) {
    // Holds the three terminators and an unterminated last line; the script below cuts it inside
    // the first CR LF and leaves the second whole.
    const std::string sent = "a\r\nb\r\nc\rd";
    scripted_input input{{"a\r", "\nb\r\nc\rd"}};
    line_reader reader(input);
    std::string rebuilt;
    byte_buffer line;
    while (reader.read_line(line) == read_status::line) {
        // After the first line rebuilt ends in a CR, and sent goes on with the LF that was
        // dropped, so it is put back. After c CR, sent goes on with d, and nothing is added.
        if (rebuilt.ends_with('\r') && sent.substr(rebuilt.size()).starts_with('\n')) {
            rebuilt += '\n';
        }
        rebuilt += std::string(line.view()) + std::string(reader.terminator());
    }
    EXPECT_EQ(rebuilt, sent);
}

// A terminal reports the end of input once (an empty chunk here) and then
// reads on; the reader must not.
TEST(line_reader, end_of_input_is_final_even_where_the_stream_reads_on) {
    struct final_case {
        std::string name;
        // The empty chunk is the first report of the end; what follows it would give a line or
        // complete a character if the reader asked again.
        std::deque<std::string> chunks;
        std::vector<std::string> lines;
    };
    // What is held back when the end comes is settled then: EF BB is given out as text although BF
    // is waiting, and the odd byte A becomes the replacement character although its other half is
    // waiting.
    const std::vector<final_case> cases{
        {"at_the_start", {"", "42\n"}, {}},
        {"after_unterminated_text", {"42", "", "NORMAL\n"}, {"42"}},
        {"after_a_line", {"42\n", "", "NORMAL\n"}, {"42"}},
        {"after_a_cr", {"42\r", "", "\nNORMAL\n"}, {"42"}},
        {"after_a_byte_order_mark", {mark, "", "42\n"}, {}},
        {"inside_a_byte_order_mark",
         {"\xEF\xBB",
          "",
          "\xBF"
          "42\n"},
         {"\xEF\xBB"}},
        {"after_a_utf16_mark", {be_mark, "", utf16be(u"42\n")}, {}},
        {"after_utf16_text", {le_mark + utf16le(u"42"), "", utf16le(u"\nNORMAL\n")}, {"42"}},
        {"inside_a_utf16_unit",
         {le_mark + utf16le(u"42\n") + "A", "", "\0"s + utf16le(u"NORMAL\n")},
         {"42", replacement}},
    };
    for (const final_case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_input input{c.chunks};
        line_reader reader(input);
        byte_buffer line;
        for (const std::string& expected : c.lines) {
            ASSERT_EQ(reader.read_line(line), read_status::line);
            EXPECT_EQ(line.view(), expected);
        }
        EXPECT_EQ(reader.read_line(line), read_status::end_of_input);
        // The count is taken after the first end and must not grow, which shows the reader
        // remembers the end instead of asking the source again.
        const int reads_to_the_end = input.reads;
        EXPECT_EQ(reader.read_line(line), read_status::end_of_input);
        EXPECT_EQ(input.reads, reads_to_the_end) << "read again after the end";
    }
}

// No allocation can be as large as the largest size_t, so the room for a step cannot be had. The
// zero reads show the room is sought before the source is asked, and no input is lost to the
// failure.
TEST(line_reader, throws_bad_alloc_when_a_step_cannot_be_held) {
    scripted_input input{{"42\n"}};
    line_reader reader(input, std::numeric_limits<std::size_t>::max());
    byte_buffer line;
    EXPECT_THROW(reader.read_line(line), std::bad_alloc);
    EXPECT_EQ(input.reads, 0);
}

// The consoles' way to read: memory running out is a failed read that says
// so, and the next read that can be held is not mistaken for it.
TEST(line_reader, within_memory_a_step_that_cannot_be_held_fails_the_read) {
    scripted_input input{{"42\n"}};
    line_reader starved(input, std::numeric_limits<std::size_t>::max());
    byte_buffer line;
    EXPECT_EQ(starved.read_line_within_memory(line), read_status::failed);
    EXPECT_TRUE(starved.out_of_memory());

    // Takes over the same input: 42 is still there because the starved reader failed before it
    // read.
    line_reader reader(input);
    EXPECT_EQ(reader.read_line_within_memory(line), read_status::line);
    EXPECT_FALSE(reader.out_of_memory());
    EXPECT_EQ(line.view(), "42");
}

}  // namespace
}  // namespace torvikan
