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
// its buffers freed, when this returns.
void run_and_report() {
    const std::unique_ptr<system_console> io = open_system_console();
    const dialogue_end end = run_cycles(*io);
    write_error(stop_message(end, io->stop_needs_fresh_line(), io->failure_reason()));
}

}  // namespace

std::string stop_message(dialogue_end end, bool needs_fresh_line, std::string_view reason) {
    const std::string_view fresh_line = needs_fresh_line ? "\n" : "";
    switch (end) {
        case dialogue_end::input_ended:
            return std::string(fresh_line);
        case dialogue_end::read_failed:
            return std::string(fresh_line) +
                   "torvikan: cannot read standard input: " + std::string(reason) + "\n";
        case dialogue_end::write_failed:
            break;
    }
    return "torvikan: cannot write standard output: " + std::string(reason) + "\n";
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
