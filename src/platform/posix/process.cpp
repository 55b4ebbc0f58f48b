// How the process meets the limits and signals of a POSIX system.
#include "platform/posix/process.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// What the dialogue has left on standard output's last line, kept for a
// stop that may come at any moment: whether its last byte is a line end,
// and whether a line typed since on the terminal has ended the line there.
volatile std::sig_atomic_t line_open_in_stream = 0;
volatile std::sig_atomic_t typed_line_ended = 0;

// A stop that comes during a write waits for its end: only then is it known
// whether the line is open.
volatile std::sig_atomic_t writing = 0;
volatile std::sig_atomic_t past_cpu_limit_while_writing = 0;

emergency_line past_cpu_limit_line;

// Whether the two descriptors are one terminal, file or pipe. A terminal
// (any character device) is known by its device number, which every name
// and every opening of it shares.
bool same_stream(int first, int second) noexcept {
    struct stat one {};
    struct stat other {};
    if (::fstat(first, &one) != 0 || ::fstat(second, &other) != 0) {
        return false;
    }
    if (S_ISCHR(one.st_mode) && S_ISCHR(other.st_mode)) {
        return one.st_rdev == other.st_rdev;
    }
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void write_bytes(int fd, const char* bytes, std::size_t size) noexcept {
    // What is written here is all the process can still do; its fate
    // changes nothing.
    [[maybe_unused]] const auto written = ::write(fd, bytes, size);
}

extern "C" void end_past_cpu_limit(int /*signal*/) {
    if (writing != 0) {
        past_cpu_limit_while_writing = 1;
        return;
    }
    stop_at_once(past_cpu_limit_line);
}

}  // namespace

output_streams posix_output_streams() noexcept {
    return {.output_on_terminal = is_terminal(STDOUT_FILENO),
            .error_is_output = same_stream(STDOUT_FILENO, STDERR_FILENO)};
}

bool is_terminal(int fd) noexcept {
    termios settings{};
    return ::tcgetattr(fd, &settings) == 0;
}

void begin_output_write() noexcept { writing = 1; }

void end_output_write(bool line_open) noexcept {
    line_open_in_stream = line_open ? 1 : 0;
    typed_line_ended = 0;
    writing = 0;
    if (past_cpu_limit_while_writing != 0) {
        stop_at_once(past_cpu_limit_line);
    }
}

void note_typed_line_end() noexcept { typed_line_ended = 1; }

// A reader that went away (SIGPIPE) or an output past the file-size limit
// (SIGXFSZ) would otherwise kill the process without a word. Ignored, each
// surfaces as a failed write, which is reported. Past the CPU time limit
// (SIGXCPU) it would die without a word too. Interrupts and requests to
// terminate keep their default action.
//
// A signal mask is inherited: a parent that blocked SIGXCPU would hold the
// message back until the hard limit kills the process. So the signals met
// here are unblocked, once each has its action, so that one already pending
// meets that action and not the default.
void prepare_process(emergency_line past_cpu_limit) {
    past_cpu_limit_line = past_cpu_limit;
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    static_cast<void>(std::signal(SIGXCPU, end_past_cpu_limit));
    sigset_t handled;
    sigemptyset(&handled);
    for (const int number : {SIGPIPE, SIGXFSZ, SIGXCPU}) {
        sigaddset(&handled, number);
    }
    static_cast<void>(::sigprocmask(SIG_UNBLOCK, &handled, nullptr));
}

// SIGXCPU held back is lost when the process exits.
void begin_stop() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGXCPU);
    static_cast<void>(::sigprocmask(SIG_BLOCK, &held, nullptr));
}

// Only async-signal-safe calls from here on.
void stop_at_once(emergency_line line) noexcept {
    begin_stop();
    const output_streams streams = posix_output_streams();
    // A line typed on the terminal that shows standard output has ended the
    // line there, but not in the stream.
    const bool ended_on_screen =
        typed_line_ended != 0 && streams.output_on_terminal && is_terminal(STDIN_FILENO);
    const bool line_open = line_open_in_stream != 0 && !ended_on_screen;
    char text[emergency_line_capacity];
    std::size_t size = 0;
    switch (line_end_before_message(streams, line_open, true)) {
        case line_end_place::on_output:
            write_bytes(STDOUT_FILENO, "\n", 1);
            break;
        case line_end_place::on_error:
            text[size++] = '\n';
            break;
        case line_end_place::nowhere:
            break;
    }
    // The program gives no longer line; were it to, it is cut, not overrun.
    for (const std::string_view piece : line) {
        const std::size_t taken = std::min(piece.size(), sizeof text - size);
        std::copy_n(piece.data(), taken, text + size);
        size += taken;
    }
    write_bytes(STDERR_FILENO, text, size);
    ::_exit(EXIT_FAILURE);
}

}  // namespace torvikan
