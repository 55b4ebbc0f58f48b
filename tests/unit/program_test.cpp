#include "program.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvikan {
namespace {

TEST(stop_message, names_failures_and_keeps_the_end_of_input_quiet) {
    struct message_case {
        dialogue_end end;
        bool terminal;
        std::string expected;
    };
    const std::vector<message_case> cases{
        {dialogue_end::input_ended, false, ""},
        {dialogue_end::input_ended, true, "\n"},
        {dialogue_end::read_failed, false, "torvikan: cannot read standard input: Oops\n"},
        {dialogue_end::read_failed, true, "\ntorvikan: cannot read standard input: Oops\n"},
        {dialogue_end::write_failed, false, "torvikan: cannot write standard output: Oops\n"},
        {dialogue_end::write_failed, true, "torvikan: cannot write standard output: Oops\n"},
    };
    for (const message_case& c : cases) {
        EXPECT_EQ(stop_message(c.end, c.terminal, "Oops"), c.expected);
    }
}

}  // namespace
}  // namespace torvikan
