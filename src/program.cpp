// The program as a process: how the dialogue on the standard streams is set
// up, how it ends, and what the process says when it does. The same on every
// platform; what differs is behind platform/system_console.hpp.
#include "program.hpp"

#include <cstdlib>
#include <new>

#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// Runs the dialogue until it stops and says why; the console is gone, and
// its buffers freed, when this returns. A line end on standard output goes
// to a terminal, to end the prompt's line: a failure to write it changes
// nothing.
void run_and_report() {
    const std::unique_ptr<system_console> io = open_system_console();
    const dialogue_end end = run_cycles(*io);
    const stop_message message = compose_stop_message(end, io->outputs(), io->failure_reason());
    if (!message.on_output.empty()) {
        static_cast<void>(io->write({message.on_output}));
    }
    write_error(message.on_error);
}

// Where the line of the prompt the dialogue stopped at is ended.
enum class line_end_place { nowhere, on_output, on_error };

line_end_place prompt_line_end(dialogue_end end, const output_streams& streams) {
    if (end == dialogue_end::write_failed) {
        return line_end_place::nowhere;  // stopped in a write, not at a prompt
    }
    if (streams.output_on_terminal) {
        if (streams.prompt_line_ended) {
            return line_end_place::nowhere;
        }
        return streams.error_is_output ? line_end_place::on_error : line_end_place::on_output;
    }
    const bool message_follows_prompt = streams.error_is_output && end == dialogue_end::read_failed;
    return message_follows_prompt ? line_end_place::on_error : line_end_place::nowhere;
}

// What a message says before the reason; input that ends gets none.
std::string_view failure_words(dialogue_end end) {
    switch (end) {
        case dialogue_end::input_ended:
            return "";
        case dialogue_end::read_failed:
            return "torvikan: cannot read standard input: ";
        case dialogue_end::write_failed:
            break;
    }
    return "torvikan: cannot write standard output: ";
}

}  // namespace

stop_message compose_stop_message(dialogue_end end, const output_streams& streams,
                                  std::string_view reason) {
    const line_end_place line_end = prompt_line_end(end, streams);
    stop_message message;
    if (line_end == line_end_place::on_output) {
        message.on_output += '\n';
    }
    if (line_end == line_end_place::on_error) {
        message.on_error += '\n';
    }
    if (const std::string_view words = failure_words(end); !words.empty()) {
        message.on_error.append(words).append(reason).append("\n");
    }
    return message;
}

void run_dialogue() {
    prepare_process();
    try {
        run_and_report();
    } catch (const std::bad_alloc&) {
        // Only setting up the console can fail this way: an answer too long
        // to hold is a failed read, reported as such.
        write_error("torvikan: out of memory\n");
    }
    // The dialogue has no normal end: however it stopped, it failed.
    std::exit(EXIT_FAILURE);
}

}  // namespace torvikan
