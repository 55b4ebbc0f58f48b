/*
 * Checks how the results of calls on Windows streams become reads, writes and messages, with
 * scripted calls in place of a real stream. scripted_stream plays back call results and records
 * what was offered, taken and waited for, so no test sleeps through its waits. The tests go from
 * judging a single read result, through stream_source and write_all, which repeat calls and wait
 * in between, to the kind of a standard handle and the text written at a stop.
 */
#include "platform/windows/stream_calls.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "program.hpp"
#include "scripted_stream.hpp"
#include "whole_text.hpp"

namespace torvikan {
namespace {

using std::chrono::milliseconds;
namespace error = windows_error;

// Stands for an error that has no special meaning to either kind of read: both answer it with
// failed.
constexpr std::uint32_t access_denied = 5;

// Turns an outcome into a word, so that a failed comparison prints retry and not the bytes of an
// enum.
std::string name_of(read_outcome outcome) {
    switch (outcome) {
        case read_outcome::units:
            return "units";
        case read_outcome::end_of_input:
            return "end_of_input";
        case read_outcome::retry:
            return "retry";
        case read_outcome::failed:
            return "failed";
    }
    // Reached only by a value outside the four above.
    return "?";
}

struct outcome_case {
    const char* name;
    // Its members are, in order, whether the call succeeded, how many units it brought and the
    // error it left.
    call_result read;
    read_outcome from_file;
    read_outcome from_console;
};

TEST(read_outcome, of_each_result_for_a_file_and_a_console) {
    // The error counts only in some results. Five units are units even with operation_aborted left
    // over. No units with that error end a file but make a console try again, as Ctrl-C interrupts
    // a console read. A broken pipe ends a file's input, while from a console the same error is a
    // failure.
    const std::vector<outcome_case> cases{
        {"units", {true, 5, 0}, read_outcome::units, read_outcome::units},
        {"units_with_a_stale_error",
         {true, 5, error::operation_aborted},
         read_outcome::units,
         read_outcome::units},
        {"nothing", {true, 0, 0}, read_outcome::end_of_input, read_outcome::end_of_input},
        {"nothing_after_ctrl_c",
         {true, 0, error::operation_aborted},
         read_outcome::end_of_input,
         read_outcome::retry},
        {"failed_by_ctrl_c",
         {false, 0, error::operation_aborted},
         read_outcome::failed,
         read_outcome::retry},
        {"nothing_with_another_error",
         {true, 0, error::invalid_handle},
         read_outcome::end_of_input,
         read_outcome::end_of_input},
        {"writer_closed_the_pipe",
         {false, 0, error::broken_pipe},
         read_outcome::end_of_input,
         read_outcome::failed},
        {"empty_pipe_without_wait",
         {false, 0, error::no_data},
         read_outcome::retry,
         read_outcome::failed},
        {"not_a_valid_handle",
         {false, 0, error::invalid_handle},
         read_outcome::failed,
         read_outcome::failed},
        {"access_denied", {false, 0, access_denied}, read_outcome::failed, read_outcome::failed},
    };
    for (const outcome_case& c : cases) {
        EXPECT_EQ(name_of(file_read_outcome(c.read)), name_of(c.from_file)) << c.name;
        EXPECT_EQ(name_of(console_read_outcome(c.read)), name_of(c.from_console)) << c.name;
    }
}

struct source_case {
    const char* name;
    read_policy policy;
    std::vector<call_result> reads;
    // The number of units handed out, 0 at the end of the input, or -1 for a failure.
    std::ptrdiff_t returned;
    std::vector<milliseconds> waits;
    // Stays 0 where the input merely ended, even if the call itself left an error, as in
    // closed_pipe.
    std::uint32_t error = 0;
};

// A read the policy takes again is waited for, and the source hands out
// what the next read brings: no read of nothing reaches the line reader
// as the end of the input unless it is one.
TEST(stream_source, waits_out_reads_to_try_again_and_hands_out_the_rest) {
    // In the first row two interrupted reads cost a wait of 100 ms each, and the third brings 3
    // units. In the second row the read of nothing is final: the 3 units scripted after it are not
    // handed out.
    const std::vector<source_case> cases{
        {"console_ctrl_c_then_text",
         console_reads,
         {{true, 0, error::operation_aborted}, {false, 0, error::operation_aborted}, {true, 3, 0}},
         3,
         {milliseconds{100}, milliseconds{100}}},
        {"console_read_of_nothing_ends_the_input",
         console_reads,
         {{true, 0, 0}, {true, 3, 0}},
         0,
         {}},
        {"console_fails", console_reads, {{false, 0, access_denied}}, -1, {}, access_denied},
        {"empty_pipe_then_bytes",
         file_reads,
         {{false, 0, error::no_data}, {false, 0, error::no_data}, {true, 4, 0}},
         4,
         {milliseconds{10}, milliseconds{10}}},
        {"closed_pipe", file_reads, {{false, 0, error::broken_pipe}}, 0, {}},
        {"file_fails", file_reads, {{false, 0, access_denied}}, -1, {}, access_denied},
    };
    for (const source_case& c : cases) {
        scripted_stream<char16_t> calls;
        calls.results.assign(c.reads.begin(), c.reads.end());
        stream_source<char16_t> source(calls, c.policy);
        std::array<char16_t, 8> buffer{};
        EXPECT_EQ(source.read_some(buffer), c.returned) << c.name;
        EXPECT_EQ(calls.waits, c.waits) << c.name;
        EXPECT_EQ(source.error(), c.error) << c.name;
    }
}

// Started without a standard handle, the process fails its first read and
// write, and says why in the system's words for a handle that is not valid.
TEST(missing_stream, fails_every_read_and_write_as_an_invalid_handle) {
    // Windows has two values for no handle: null, and INVALID_HANDLE_VALUE, which has all its bits
    // set.
    for (const std::uintptr_t bits : {std::uintptr_t{0}, std::uintptr_t{UINTPTR_MAX}}) {
        EXPECT_TRUE(is_missing_handle(reinterpret_cast<const void*>(bits))) << bits;
    }
    int object = 0;
    EXPECT_FALSE(is_missing_handle(&object));

    missing_stream missing;
    stream_source<char> source(missing, file_reads);
    std::array<char, 8> buffer{};
    EXPECT_EQ(source.read_some(buffer), -1);
    EXPECT_EQ(source.error(), error::invalid_handle);
    EXPECT_EQ(write_all(missing, "ID: "), error::invalid_handle);
}

TEST(stream_kind, of_a_standard_handle) {
    EXPECT_EQ(input_kind(true, false), stream_kind::missing);
    EXPECT_EQ(input_kind(false, true), stream_kind::console);
    EXPECT_EQ(input_kind(false, false), stream_kind::file);

    struct output_case {
        const char* name;
        bool missing, console_mode, character_device, takes_console_write;
        stream_kind kind;
    };
    // NUL and a console opened for writing alone look the same up to the last question: both are
    // character devices without a console mode. Only whether a console write works tells them
    // apart.
    const std::vector<output_case> cases{
        {"missing", true, false, false, false, stream_kind::missing},
        {"console", false, true, true, true, stream_kind::console},
        {"console_opened_for_writing_alone", false, false, true, true, stream_kind::console},
        {"nul", false, false, true, false, stream_kind::file},
        {"pipe_or_file", false, false, false, false, stream_kind::file},
    };
    for (const output_case& c : cases) {
        EXPECT_EQ(output_kind(c.missing, c.console_mode, c.character_device, c.takes_console_write),
                  c.kind)
            << c.name;
    }
}

TEST(write_all, continues_partial_writes_and_waits_for_a_stream_that_takes_nothing) {
    scripted_stream<char> calls;
    // Once these three run out, the stream takes up to 3 units a call. So the text goes out as
    // nothing, AD, nothing, MIN, /NO, RMA and L, with a wait after each empty take and none after
    // a partial one.
    calls.results = {{true, 0, 0}, {true, 2, 0}, {true, 0, 0}};
    calls.most_taken = 3;
    EXPECT_EQ(write_all(calls, "ADMIN/NORMAL"), 0U);
    EXPECT_EQ(calls.all_taken(), "ADMIN/NORMAL");
    EXPECT_EQ(calls.waits, (std::vector<milliseconds>{full_pipe_wait, full_pipe_wait}));
    EXPECT_EQ(calls.taken, (std::vector<std::string>{"", "AD", "", "MIN", "/NO", "RMA", "L"}));
}

TEST(write_all, stops_at_the_first_failure_with_its_error) {
    scripted_stream<char> calls;
    // Two units are taken and then the call fails: the second offer starts at MIN, the part not
    // yet written, and there is no third.
    calls.results = {{true, 2, 0}, {false, 0, error::no_data}};
    EXPECT_EQ(write_all(calls, "ADMIN"), error::no_data);
    EXPECT_EQ(calls.offered, (std::vector<std::string>{"ADMIN", "MIN"}));

    scripted_stream<char16_t> console;
    // write_all returns 0 for success, so a failure that carries error 0 must come back as some
    // other error, or it would pass for a finished write.
    console.results = {{false, 0, 0}};
    EXPECT_EQ(write_all(console, u"ADMIN"), error::write_fault) << "a failure that names no error";
}

TEST(write_all, completes_a_pair_that_a_console_took_half_of_before_anything_else) {
    const std::u16string text = u"😀😀a😀bc😀😀😀中\r\n😀";
    // An emoji is two UTF-16 units, so odd sizes cut pairs. With 3, the first call can take one
    // emoji and the first half of the next; the following call must then offer the other half
    // alone.
    for (const std::size_t most_taken : {3U, 5U, 7U}) {
        SCOPED_TRACE(most_taken);
        scripted_stream<char16_t> console;
        console.most_taken = most_taken;
        ASSERT_EQ(write_all(console, text), 0U);
        EXPECT_EQ(console.all_taken(), text) << "a unit lost or written twice";
        // taken gains an entry only when a write succeeds, so its indexes match those of offered
        // because no write fails here.
        for (std::size_t call = 1; call < console.taken.size(); ++call) {
            const std::u16string& before = console.taken[call - 1];
            if (before.back() >= 0xD800 && before.back() <= 0xDBFF) {
                EXPECT_EQ(console.offered[call].size(), 1U)
                    << "the second half of a pair waits behind other text";
            }
        }
    }
}

TEST(write_all, goes_on_through_a_console_that_takes_one_unit_at_a_time) {
    scripted_stream<char16_t> console;
    // The emoji is cut here too, and its second half has to go out before the letter.
    console.most_taken = 1;
    ASSERT_EQ(write_all(console, u"😀a"), 0U);
    EXPECT_EQ(console.all_taken(), u"😀a");
}

// What the program writes at a stop, for the handles Windows gives it: the
// prompt's line is ended on the console alone, and only a message into the
// file or pipe of the prompt starts with a line end of its own.
TEST(windows_output_streams, end_the_prompts_line_on_the_console_alone) {
    constexpr auto console = stream_kind::console;
    constexpr auto file = stream_kind::file;  // a file, a pipe or NUL
    constexpr auto missing = stream_kind::missing;
    const std::string cannot_read = fixtures::stop_line("read_failed", "Oops");
    struct written {
        std::string on_output;
        std::string on_error;
    };
    struct handles_case {
        const char* name;
        stream_kind output;
        stream_kind error;
        // Counts only between two files: both streams on the console share it although this is
        // false, and with both missing it is true to no effect.
        bool same_file;
        bool typed_line_ended;
        written at_end;
        written at_failed_read;
    };
    const std::vector<handles_case> cases{
        {"both on the console",
         console,
         console,
         false,
         false,
         {"", "\n"},
         {"", "\n" + cannot_read}},
        {"Ctrl-Z then Enter", console, console, false, true, {"", ""}, {"", cannot_read}},
        {"error to a file", console, file, false, false, {"\n", ""}, {"\n", cannot_read}},
        {"without error", console, missing, false, false, {"\n", ""}, {"\n", cannot_read}},
        {"output to a file", file, console, false, false, {"", ""}, {"", cannot_read}},
        {"one file or pipe (2>&1)", file, file, true, false, {"", ""}, {"", "\n" + cannot_read}},
        {"two files", file, file, false, false, {"", ""}, {"", cannot_read}},
        {"without output", missing, console, false, false, {"", ""}, {"", cannot_read}},
        {"without either", missing, missing, true, false, {"", ""}, {"", cannot_read}},
    };
    for (const handles_case& c : cases) {
        // Runs both steps as one, from the kinds of the handles to the streams and on to the text,
        // so a row fails if either goes wrong.
        const output_streams streams =
            windows_output_streams(c.output, c.error, c.same_file, c.typed_line_ended);
        const stop_message at_end =
            compose_stop_message(dialogue_end::input_ended, streams, "Oops");
        EXPECT_EQ(at_end.on_output, c.at_end.on_output) << c.name;
        EXPECT_EQ(joined(at_end.on_error), c.at_end.on_error) << c.name;
        const stop_message at_failed_read =
            compose_stop_message(dialogue_end::read_failed, streams, "Oops");
        EXPECT_EQ(at_failed_read.on_output, c.at_failed_read.on_output) << c.name;
        EXPECT_EQ(joined(at_failed_read.on_error), c.at_failed_read.on_error) << c.name;
    }
}

// A reader that has gone ends the program without a message; every other
// failed write is reported.
TEST(is_closed_pipe_error, knows_a_reader_that_has_gone_from_other_failed_writes) {
    // no_data means a closed pipe to a writer, whereas a file read answers it with retry, so this
    // check is for writes alone.
    for (const std::uint32_t gone :
         {error::broken_pipe, error::no_data, error::pipe_not_connected}) {
        EXPECT_TRUE(is_closed_pipe_error(gone)) << gone;
    }
    for (const std::uint32_t other : {0U,
                                      error::invalid_handle,
                                      error::not_enough_memory,
                                      error::write_fault,
                                      error::operation_aborted}) {
        EXPECT_FALSE(is_closed_pipe_error(other)) << other;
    }
}

TEST(trim_system_message, keeps_the_words_alone) {
    // The end of the message loses its line end, spaces and full stop, also when a space stands
    // before or after the stop. A stop inside, as in 1.2, stays.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"The handle is invalid.\r\n", "The handle is invalid"},
        {"The pipe is being closed. \r\n", "The pipe is being closed"},
        {"Access is denied.", "Access is denied"},
        {"No full stop", "No full stop"},
        {"Version 1.2 of it.\r\n", "Version 1.2 of it"},
        {" .\r\n", ""},
        {"", ""},
    };
    for (const auto& [message, words] : cases) {
        EXPECT_EQ(trim_system_message(message), words) << message;
    }
}

}  // namespace
}  // namespace torvikan
