#include "program.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvikan {
namespace {

constexpr output_streams same_terminal{.output_on_terminal = true, .error_is_output = true};
constexpr output_streams terminal_and_elsewhere{.output_on_terminal = true};
constexpr output_streams same_file_or_pipe{.error_is_output = true};
constexpr output_streams file_and_elsewhere{};

const std::string cannot_read = "torvikan: cannot read standard input: Oops\n";
const std::string cannot_write = "torvikan: cannot write standard output: Oops\n";

TEST(compose_stop_message, ends_the_prompts_line_where_the_user_sees_it_and_names_failures) {
    struct message_case {
        const char* name;
        dialogue_end end;
        output_streams streams;
        std::string on_output;
        std::string on_error;
    };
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
        const stop_message message = compose_stop_message(c.end, c.streams, "Oops");
        EXPECT_EQ(message.on_output, c.on_output) << c.name;
        EXPECT_EQ(message.on_error, c.on_error) << c.name;
    }
}

TEST(compose_stop_message, leaves_a_line_the_terminal_has_ended_alone) {
    output_streams ended = same_terminal;
    ended.prompt_line_ended = true;
    const stop_message message = compose_stop_message(dialogue_end::input_ended, ended, "");
    EXPECT_EQ(message.on_output, "");
    EXPECT_EQ(message.on_error, "");
}

}  // namespace
}  // namespace torvikan
