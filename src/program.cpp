// The program as a process: how the dialogue on the standard streams is set
// up, how it ends, and what the process says when it does. The same on every
// platform; system_console.hpp is all that differs.
#include "program.hpp"

#include <csignal>
#include <cstdlib>
#include <new>

#ifdef SIGXCPU
#include <unistd.h>
#endif

#include "console/system_console.hpp"

namespace torvikan {
namespace {

#ifdef SIGXCPU
// Past its CPU time limit the process would die by SIGXCPU without a word.
// Only async-signal-safe calls here.
extern "C" void end_past_cpu_limit(int /*signal*/) {
    constexpr char message[] = "torvikan: CPU time limit exceeded\n";
    // The message is all the process can still do; its fate changes nothing.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(EXIT_FAILURE);
}
#endif

// A reader that went away (SIGPIPE) or an output past the file-size limit
// (SIGXFSZ) would otherwise kill the process without a word. Ignored, each
// surfaces as a failed write, which is reported. Interrupts and requests to
// terminate keep their default action.
void report_limits_instead_of_dying() {
#ifdef SIGPIPE
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#ifdef SIGXFSZ
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
#ifdef SIGXCPU
    static_cast<void>(std::signal(SIGXCPU, end_past_cpu_limit));
#endif
}

// Runs the dialogue until it stops and says why; the console is gone, and
// its buffers freed, when this returns.
void run_and_report() {
    const std::unique_ptr<system_console> io = open_system_console();
    const dialogue_end end = run_dialogue(*io);
    write_error(stop_message(end, error_stream_is_terminal(), io->failure_reason()));
}

}  // namespace

std::string stop_message(dialogue_end end, bool error_stream_is_terminal, std::string_view reason) {
    const std::string_view fresh_line = error_stream_is_terminal ? "\n" : "";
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
    report_limits_instead_of_dying();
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
