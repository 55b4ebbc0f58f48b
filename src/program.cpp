// The program as a process: how the dialogue on the standard streams is set
// up, how it ends, and what the process says when it does. The same on every
// platform; what differs is behind platform/system_console.hpp.
#include "program.hpp"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <numeric>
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
constexpr std::string_view line_end = "\n";

// The lines the process may have to write with no memory to compose them.
constexpr std::array out_of_memory_line{message_start, out_of_memory, line_end};
constexpr std::array past_cpu_limit_line{message_start, past_cpu_limit, line_end};

constexpr std::size_t size_of(emergency_line line) {
    return std::accumulate(
        line.begin(), line.end(), std::size_t{0}, [](std::size_t size, std::string_view piece) {
            return size + piece.size();
        });
}
// With the open line's end before it.
static_assert(size_of(out_of_memory_line) + line_end.size() <= emergency_line_capacity);
static_assert(size_of(past_cpu_limit_line) + line_end.size() <= emergency_line_capacity);

std::string message_line(std::string_view words, std::string_view reason) {
    return std::string(message_start).append(words).append(reason).append(line_end);
}

// The C++ runtime ends the process through std::terminate when it cannot
// allocate even the exception that reports a failed allocation; nothing
// else the program does can get there.
[[noreturn]] void stop_out_of_memory() noexcept { stop_at_once(out_of_memory_line); }

// Runs the dialogue until it stops and says why. A line end on standard
// output goes to a terminal, to end the prompt's line: a failure to write it
// changes nothing.
void run_and_report() {
    system_console& io = open_system_console();
    const dialogue_end end = run_cycles(io);
    begin_stop();
    const stop_message message = compose_stop_message(end, io.outputs(), io.failure_reason());
    if (!message.on_output.empty()) {
        static_cast<void>(io.write({message.on_output}));
    }
    write_error({message.on_error});
}

// A stop's `line` on standard error (or nothing, when it has none), after
// the prompt's line end when it stopped at a prompt.
stop_message compose(bool at_prompt, const output_streams& streams, std::string_view line) {
    const line_end_place place = line_end_before_message(streams, at_prompt, !line.empty());
    stop_message message;
    if (place == line_end_place::on_output) {
        message.on_output += line_end;
    }
    if (place == line_end_place::on_error) {
        message.on_error += line_end;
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

void run_dialogue() {
    std::set_terminate(stop_out_of_memory);
    prepare_process(past_cpu_limit_line);
    try {
        run_and_report();
    } catch (const std::bad_alloc&) {
        // Composing the stop's message took more memory than there is: an
        // answer too long to hold is a failed read, reported as such.
        stop_at_once(out_of_memory_line);
    }
    // The dialogue has no normal end: however it stopped, it failed.
    std::exit(EXIT_FAILURE);
}

}  // namespace torvikan
