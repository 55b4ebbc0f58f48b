// How the process meets the limits and signals of a POSIX system.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "platform/system_console.hpp"

namespace torvikan {
namespace {

// Past its CPU time limit the process would die by SIGXCPU without a word.
// Only async-signal-safe calls here.
extern "C" void end_past_cpu_limit(int /*signal*/) {
    constexpr char message[] = "torvikan: CPU time limit exceeded\n";
    // The message is all the process can still do; its fate changes nothing.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(EXIT_FAILURE);
}

}  // namespace

// A reader that went away (SIGPIPE) or an output past the file-size limit
// (SIGXFSZ) would otherwise kill the process without a word. Ignored, each
// surfaces as a failed write, which is reported. Interrupts and requests to
// terminate keep their default action.
//
// A signal mask is inherited: a parent that blocked SIGXCPU would hold the
// message back until the hard limit kills the process. So the signals met
// here are unblocked, once each has its action, so that one already pending
// meets that action and not the default.
void prepare_process() {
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

}  // namespace torvikan
