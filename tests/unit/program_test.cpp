/*
 * Checks which text a stop writes to the output and which to the error stream. The tables pair an
 * output_streams value, which says whether the output is a terminal and whether the error stream
 * leads to the same place, with the way the dialogue ended or the state of the line. The expected
 * messages come from the fixture file with the reason Oops put in, and compose_stop_message is
 * given the same reason.
 */
#include "program.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"
#include "whole_text.hpp"

namespace torvikan {
namespace {

// The four mixes of two questions: is the prompt on a terminal, and does the error stream go to
// the same place?
constexpr output_streams same_terminal{.output_on_terminal = true, .error_is_output = true};
constexpr output_streams terminal_and_elsewhere{.output_on_terminal = true};
constexpr output_streams same_file_or_pipe{.error_is_output = true};
constexpr output_streams file_and_elsewhere{};

// Read while the globals are initialized, so a fixture that cannot be read ends the test program
// instead of failing one test.
const std::string cannot_read = fixtures::stop_line("read_failed", "Oops");
const std::string cannot_write = fixtures::stop_line("write_failed", "Oops");

TEST(compose_stop_message, ends_the_prompts_line_where_the_user_sees_it_and_names_failures) {
    struct message_case {
        const char* name;
        dialogue_end end;
        output_streams streams;
        std::string on_output;
        std::string on_error;
    };
    // A plain end of input into one file writes nothing, but a failed read there puts a line end
    // before its message, so that the message does not run on from the prompt.
    const std::vector<message_case> cases{
        {"end, one terminal", dialogue_end::input_ended, same_terminal, "", "\n"},
        {"end, output on a terminal", dialogue_end::input_ended, terminal_and_elsewhere, "\n", ""},
        {"end, one file", dialogue_end::input_ended, same_file_or_pipe, "", ""},
        {"end, output to a file", dialogue_end::input_ended, file_and_elsewhere, "", ""},
        {"read, one terminal", dialogue_end::read_failed, same_terminal, "", "\n" + cannot_read},
        {"read, output on a terminal",
         dialogue_end::read_failed,
         terminal_and_elsewhere,
         "\n",
         cannot_read},
        {"read, one file", dialogue_end::read_failed, same_file_or_pipe, "", "\n" + cannot_read},
        {"read, output to a file", dialogue_end::read_failed, file_and_elsewhere, "", cannot_read},
        // A failed write stops the dialogue inside a write, not at a prompt.
        {"write, one terminal", dialogue_end::write_failed, same_terminal, "", cannot_write},
        {"write, output on a terminal",
         dialogue_end::write_failed,
         terminal_and_elsewhere,
         "",
         cannot_write},
        {"write, one file", dialogue_end::write_failed, same_file_or_pipe, "", cannot_write},
        {"write, output to a file",
         dialogue_end::write_failed,
         file_and_elsewhere,
         "",
         cannot_write},
    };
    for (const message_case& c : cases) {
        // The reason is passed for input_ended as well; the rows for it expect no trace of it.
        const stop_message message = compose_stop_message(c.end, c.streams, "Oops");
        EXPECT_EQ(message.on_output, c.on_output) << c.name;
        EXPECT_EQ(joined(message.on_error), c.on_error) << c.name;
    }
}

// An open line is ended where the user sees it, and in a file or pipe only
// when a message follows it there; a closed line gets nothing.
TEST(line_end_before_message, ends_an_open_line_as_a_failed_read_does) {
    struct place_case {
        const char* name;
        bool line_open;
        output_streams streams;
        bool has_message;
        line_end_place place;
    };
    // has_message makes a difference in one file or pipe: with a message the line end goes to the
    // error stream, without one nowhere. On a terminal with the error stream elsewhere, the line
    // end is due either way.
    const std::vector<place_case> cases{
        {"open, one terminal", true, same_terminal, true, line_end_place::on_error},
        {"open, output on a terminal",
         true,
         terminal_and_elsewhere,
         true,
         line_end_place::on_output},
        {"open, output on a terminal, no message",
         true,
         terminal_and_elsewhere,
         false,
         line_end_place::on_output},
        {"open, one file", true, same_file_or_pipe, true, line_end_place::on_error},
        {"open, one file, no message", true, same_file_or_pipe, false, line_end_place::nowhere},
        {"open, output to a file", true, file_and_elsewhere, true, line_end_place::nowhere},
        {"closed, one terminal", false, same_terminal, true, line_end_place::nowhere},
        {"closed, output on a terminal",
         false,
         terminal_and_elsewhere,
         true,
         line_end_place::nowhere},
        {"closed, one file", false, same_file_or_pipe, true, line_end_place::nowhere},
        {"closed, output to a file", false, file_and_elsewhere, true, line_end_place::nowhere},
    };
    for (const place_case& c : cases) {
        EXPECT_EQ(line_end_before_message(c.streams, c.line_open, c.has_message), c.place)
            << c.name;
    }
}

TEST(compose_stop_message, leaves_a_line_the_terminal_has_ended_alone) {
    // With this flag unset, the same end on the same streams expects a line end on the error
    // stream, so the flag alone makes the difference.
    output_streams ended = same_terminal;
    ended.prompt_line_ended = true;
    const stop_message message = compose_stop_message(dialogue_end::input_ended, ended, "");
    EXPECT_EQ(message.on_output, "");
    EXPECT_EQ(joined(message.on_error), "");
}

}  // namespace
}  // namespace torvikan
