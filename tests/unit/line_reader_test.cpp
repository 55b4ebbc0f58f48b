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

struct reader_case {
    std::string name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    read_status last = read_status::end_of_input;
    bool fails_at_end = false;
    std::size_t step = 4096;
};

void PrintTo(const reader_case& c, std::ostream* out) { *out << c.name; }

class line_reader_cases : public testing::TestWithParam<reader_case> {};

TEST_P(line_reader_cases, yields_each_line_without_its_terminator) {
    const reader_case& c = GetParam();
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
        reader_case{"utf16_mark_is_text",
                    {"\xFF\xFE"
                     "42\n"},
                    {"\xFF\xFE"
                     "42"}},
        reader_case{"read_error_inside_a_mark", {"\xEF\xBB"}, {}, read_status::failed, true},
        reader_case{"read_error_after_a_mark", {mark}, {}, read_status::failed, true}),
    [](const auto& test) { return test.param.name; });

TEST(line_reader, answers_a_line_ended_by_cr_without_reading_further) {
    scripted_input input{{"42\r", "\nADMIN\n"}};
    line_reader reader(input);
    byte_buffer line;
    ASSERT_EQ(reader.read_line(line), read_status::line);
    EXPECT_EQ(line.view(), "42");
    EXPECT_EQ(input.reads, 1) << "waited for a byte after the CR";
    ASSERT_EQ(reader.read_line(line), read_status::line);
    EXPECT_EQ(line.view(), "ADMIN");
    EXPECT_TRUE(reader.dropped_lf());
}

TEST(line_reader, reports_the_terminators_it_removed) {
    scripted_input input{{"a\r", "\nb\r\nc\rd"}};
    line_reader reader(input);
    std::string rebuilt;
    byte_buffer line;
    while (reader.read_line(line) == read_status::line) {
        rebuilt += (reader.dropped_lf() ? "\n" : "") + std::string(line.view()) +
                   std::string(reader.terminator());
    }
    EXPECT_EQ(rebuilt, "a\r\nb\r\nc\rd");
}

// A terminal reports the end of input once (an empty chunk here) and then
// reads on; the reader must not.
TEST(line_reader, end_of_input_is_final_even_where_the_stream_reads_on) {
    struct final_case {
        std::string name;
        std::deque<std::string> chunks;
        std::vector<std::string> lines;
    };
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
        const int reads_to_the_end = input.reads;
        EXPECT_EQ(reader.read_line(line), read_status::end_of_input);
        EXPECT_EQ(input.reads, reads_to_the_end) << "read again after the end";
    }
}

TEST(line_reader, throws_bad_alloc_when_a_step_cannot_be_held) {
    scripted_input input{{"42\n"}};
    line_reader reader(input, std::numeric_limits<std::size_t>::max());
    byte_buffer line;
    EXPECT_THROW(reader.read_line(line), std::bad_alloc);
    EXPECT_EQ(input.reads, 0);
}

}  // namespace
}  // namespace torvikan
