// The program as a process: how the dialogue on the standard streams is set
// up, how it ends, and what the process says when it does. The same on every
// platform; what differs is behind platform/system_console.hpp.
#include "program.hpp"

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// Every message starts with the program's name.
constexpr std::string_view message_start = "torvikan: ";
constexpr std::string_view cannot_read = "cannot read standard input: ";
constexpr std::string_view cannot_write = "cannot write standard output: ";
constexpr std::string_view out_of_memory = "out of memory";
constexpr std::string_view past_cpu_limit = "CPU time limit exceeded";

// A signal handler writes it, from room of a fixed size: the line and a
// line end before it.
static_assert(message_start.size() + past_cpu_limit.size() + 2 <= signal_message_capacity);

std::string message_line(std::string_view words, std::string_view reason = "") {
    return std::string(message_start).append(words).append(reason).append("\n");
}

// Runs the dialogue until it stops and says why; the console is gone, and
// its buffers freed, when this returns. A line end on standard output goes
// to a terminal, to end the prompt's line: a failure to write it changes
// nothing. A signal may stop the process at any time, so what it would
// write then is composed before the dialogue starts, from the streams the
// console has.
void run_and_report() {
    const std::unique_ptr<system_console> io = open_system_console();
    const output_streams streams = io->outputs();
    prepare_process(compose_cpu_limit_message(true, streams),
                    compose_cpu_limit_message(false, streams));
    const dialogue_end end = run_cycles(*io);
    const stop_message message = compose_stop_message(end, io->outputs(), io->failure_reason());
    if (!message.on_output.empty()) {
        static_cast<void>(io->write({message.on_output}));
    }
    write_error({message.on_error});
}

// Where the line of the prompt the dialogue stopped at is ended, when the
// stop writes `line` on standard error after it.
enum class line_end_place { nowhere, on_output, on_error };

line_end_place prompt_line_end(const output_streams& streams, std::string_view line) {
    if (streams.output_on_terminal) {
        if (streams.prompt_line_ended) {
            return line_end_place::nowhere;
        }
        return streams.error_is_output ? line_end_place::on_error : line_end_place::on_output;
    }
    const bool message_follows_prompt = streams.error_is_output && !line.empty();
    return message_follows_prompt ? line_end_place::on_error : line_end_place::nowhere;
}

// A stop's `line` on standard error (or nothing, when it has none), after
// the prompt's line end when it stopped at a prompt.
stop_message compose(bool at_prompt, const output_streams& streams, std::string_view line) {
    const line_end_place line_end =
        at_prompt ? prompt_line_end(streams, line) : line_end_place::nowhere;
    stop_message message;
    if (line_end == line_end_place::on_output) {
        message.on_output += '\n';
    }
    if (line_end == line_end_place::on_error) {
        message.on_error += '\n';
    }
    message.on_error += line;
    return message;
}

}  // namespace

stop_message compose_stop_message(dialogue_end end, const output_streams& streams,
                                  std::string_view reason) {
    switch (end) {
        case dialogue_end::input_ended:
            return compose(true, streams, "");
        case dialogue_end::read_failed:
            return compose(true, streams, message_line(cannot_read, reason));
        case dialogue_end::write_failed:
            break;
    }
    // stopped in a write, not at a prompt
    return compose(false, streams, message_line(cannot_write, reason));
}

stop_message compose_cpu_limit_message(bool at_prompt, const output_streams& streams) {
    return compose(at_prompt, streams, message_line(past_cpu_limit));
}

void run_dialogue() {
    try {
        run_and_report();
    } catch (const std::bad_alloc&) {
        // Only setting up the console can fail this way: an answer too long
        // to hold is a failed read, reported as such.
        write_error({message_start, out_of_memory, "\n"});
    }
    // The dialogue has no normal end: however it stopped, it failed.
    std::exit(EXIT_FAILURE);
}

}  // namespace torvikan
