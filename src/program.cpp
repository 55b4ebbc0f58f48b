// The program as a process: how the dialogue on the standard streams is set
// up, how it ends, and what the process says when it does. The same on every
// platform; what differs is behind platform/system_console.hpp.
#include "program.hpp"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// Every message starts with the program's name.
constexpr std::string_view message_start = "torvikan: ";
constexpr std::string_view cannot_read = "cannot read standard input: ";
constexpr std::string_view cannot_write = "cannot write standard output: ";
constexpr std::string_view terminated = "terminated by the C++ runtime";
constexpr std::string_view line_end = "\n";

// The C++ runtime calls std::terminate when it cannot go on: when it cannot
// allocate even the exception that reports a failed allocation, or on a
// fault of the program's own. Which one is not known here, so the line says
// only where the end came from, and the status is the program's own rather
// than abort's.
[[noreturn]] void end_from_the_runtime() noexcept {
    write_error({message_start, terminated, line_end});
    std::_Exit(EXIT_FAILURE);
}

// A stop's `words` and `reason` on standard error (or nothing, when it has
// no words), after the prompt's line end when it stopped at a prompt.
stop_message compose(bool at_prompt, const output_streams& streams, std::string_view words,
                     std::string_view reason) {
    const line_end_place place = line_end_before_message(streams, at_prompt, !words.empty());
    stop_message message;
    if (place == line_end_place::on_output) {
        message.on_output = line_end;
    }
    if (place == line_end_place::on_error) {
        message.on_error[0] = line_end;
    }
    if (!words.empty()) {
        message.on_error[1] = message_start;
        message.on_error[2] = words;
        message.on_error[3] = reason;
        message.on_error[4] = line_end;
    }
    return message;
}

// Says why the dialogue stopped. A line end on standard output goes to a
// terminal, to end the prompt's line: a failure to write it changes nothing.
void report(dialogue_end end, system_console& io) {
    const stop_message message = compose_stop_message(end, io.outputs(), io.failure_reason());
    if (!message.on_output.empty()) {
        static_cast<void>(io.write({message.on_output}));
    }
    const auto& error = message.on_error;
    write_error({error[0], error[1], error[2], error[3], error[4]});
}

}  // namespace

line_end_place line_end_before_message(const output_streams& streams, bool line_open,
                                       bool has_message) noexcept {
    if (!line_open) {
        return line_end_place::nowhere;
    }
    if (streams.output_on_terminal) {
        if (streams.prompt_line_ended) {
            return line_end_place::nowhere;
        }
        return streams.error_is_output ? line_end_place::on_error : line_end_place::on_output;
    }
    return streams.error_is_output && has_message ? line_end_place::on_error
                                                  : line_end_place::nowhere;
}

stop_message compose_stop_message(dialogue_end end, const output_streams& streams,
                                  std::string_view reason) {
    switch (end) {
        case dialogue_end::input_ended:
            return compose(true, streams, "", "");
        case dialogue_end::read_failed:
            return compose(true, streams, cannot_read, reason);
        case dialogue_end::write_failed:
            break;
    }
    // stopped in a write, not at a prompt
    return compose(false, streams, cannot_write, reason);
}

void run_dialogue() {
    std::set_terminate(end_from_the_runtime);
    prepare_process();
    system_console& io = open_system_console();
    const dialogue_end end = run_cycles(io);
    // A reader that has gone (`torvikan | head -n 1`) took what it wanted:
    // there is nobody to tell, and a script that ends so is told nothing.
    if (end != dialogue_end::write_failed || !io.reader_gone()) {
        report(end, io);
    }
    // The dialogue has no normal end: however it stopped, it failed.
    std::exit(EXIT_FAILURE);
}

}  // namespace torvikan
