/*
 * Plays scripted UTF-16 console reads through wide_input into line_reader, then checks the UTF-8
 * that comes out. The parameterised test compares the lines one by one and then the status that
 * follows them. The second test drains the same chain and afterwards asks wide_input how the input
 * ended.
 */
#include "platform/windows/wide_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "console/line_reader.hpp"
#include "scripted_reads.hpp"

namespace torvikan {
namespace {

using scripted_console = scripted_reads<char16_t>;

struct typed_case {
    std::string name;
    // Where one string stops and the next begins is part of the case: a surrogate pair split over
    // two strings arrives in two reads.
    std::vector<std::u16string> reads;
    std::vector<std::string> lines;
    // Status expected from the one read made after all of `lines` have matched.
    read_status last = read_status::end_of_input;
    bool fails_at_end = false;
    std::size_t step = 4096;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of a dump
// of the struct.
void PrintTo(const typed_case& c, std::ostream* out) { *out << c.name; }

class typed_lines : public testing::TestWithParam<typed_case> {};

// Through the line reader, as the program reads a console.
TEST_P(typed_lines, reach_the_line_reader_as_utf8) {
    const typed_case& c = GetParam();
    scripted_console console{{c.reads.begin(), c.reads.end()}, c.fails_at_end};
    wide_input typed(console);
    line_reader reader(typed, c.step);
    byte_buffer line;
    for (const std::string& expected : c.lines) {
        // ASSERT ends the case at the first missing line, so `line` is not compared after a read
        // that gave none.
        ASSERT_EQ(reader.read_line(line), read_status::line);
        EXPECT_EQ(line.view(), expected);
    }
    // This extra read also catches surplus lines: if "ADMIN" came through after Ctrl-Z, the status
    // would be `line`, not `end_of_input`.
    EXPECT_EQ(reader.read_line(line), c.last);
}

// Literals are broken after some escapes because a hex escape takes in every hex digit that
// follows, so "\xD83D" directly before "b" would become one longer number. With a step of 5, the
// 12 bytes of four 3-byte characters cannot fit in one step, and the first 5 bytes end inside the
// second character.
INSTANTIATE_TEST_SUITE_P(
    reads, typed_lines,
    testing::Values(
        typed_case{"any_script", {u"é42ΩЖ中😀\r\n", u"ADMIN\r\n"}, {"é42ΩЖ中😀", "ADMIN"}},
        typed_case{"pair_split_between_reads",
                   {u"a\xD83D",
                    u"\xDE00"
                    u"b\r\n"},
                   {"a😀b"}},
        typed_case{"lone_high_surrogate",
                   {u"a\xD83D"
                    u"b\r\n"},
                   {"a\uFFFDb"}},
        typed_case{"lone_low_surrogate", {u"\xDE00\r\n"}, {"\uFFFD"}},
        typed_case{"high_surrogate_at_the_end", {u"a\xD83D"}, {"a\uFFFD"}},
        typed_case{
            "ctrl_z_at_line_start_ends_input", {u"42\r\n", u"\x1A\r\n", u"ADMIN\r\n"}, {"42"}},
        typed_case{"ctrl_z_first_of_all", {u"\x1A\r\n", u"42\r\n"}, {}},
        typed_case{"ctrl_z_elsewhere_is_a_character",
                   {u"4\x1A"
                    u"2\r\n"},
                   {"4\x1A"
                    "2"}},
        typed_case{"ctrl_z_after_a_long_line_cut_by_the_buffer",
                   {std::u16string(wide_input::read_units, u'x') + u"\x1A\r\n"},
                   {std::string(wide_input::read_units, 'x') + "\x1A"}},
        typed_case{"more_bytes_than_a_step_holds",
                   {u"中中中中\r\n"},
                   {"中中中中"},
                   read_status::end_of_input,
                   false,
                   5},
        typed_case{"read_fails", {u"42\r\n"}, {"42"}, read_status::failed, true}),
    [](const auto& test) { return test.param.name; });

// Whether the console's cursor is already at the start of a new line when
// the input ends: only after Ctrl-Z then Enter, whose line the console has
// ended itself.
TEST(wide_input, says_whether_the_input_ended_on_a_new_line) {
    struct end_case {
        const char* name;
        std::deque<std::u16string> reads;
        bool on_new_line;
    };
    const std::vector<end_case> cases{
        {"ctrl_z_then_enter", {u"42\r\n", u"\x1A\r\n"}, true},
        {"ctrl_z_then_text_then_enter",
         {u"\x1A"
          u"abc\r\n"},
         true},
        {"ctrl_z_without_a_line_end", {u"\x1A"}, false},
        {"a_read_of_nothing", {u"42\r\n", u""}, false},
        {"a_last_line_without_a_line_end", {u"42"}, false},
    };
    for (const end_case& c : cases) {
        scripted_console console{c.reads};
        wide_input typed(console);
        line_reader reader(typed);
        byte_buffer line;
        // The input must be drained before the question below, since the answer depends on how it
        // ended.
        while (reader.read_line(line) == read_status::line) {
        }
        EXPECT_EQ(typed.ended_on_new_line(), c.on_new_line) << c.name;
    }
}

}  // namespace
}  // namespace torvikan
