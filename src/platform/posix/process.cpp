// How the process meets the limits and signals of a POSIX system.
#include "platform/posix/process.hpp"

#include <signal.h>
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

// A message as the signal handler writes it: plain bytes, composed before
// the handler is installed and never changed afterwards.
struct preformed_text {
    char bytes[signal_message_capacity];
    std::size_t size;
};

struct preformed_stop {
    preformed_text on_output;
    preformed_text on_error;
};

preformed_text preform(std::string_view text) {
    preformed_text preformed{};
    // The program composes no longer text; were it to, it is cut, not overrun.
    preformed.size = std::min(text.size(), signal_message_capacity);
    std::copy_n(text.begin(), preformed.size, preformed.bytes);
    return preformed;
}

preformed_stop preform(const stop_message& message) {
    return {preform(message.on_output), preform(message.on_error)};
}

preformed_stop preformed_at_prompt;
preformed_stop preformed_elsewhere;
volatile std::sig_atomic_t at_prompt = 0;

// Past its CPU time limit the process would die by SIGXCPU without a word.
// Only async-signal-safe calls here.
extern "C" void end_past_cpu_limit(int /*signal*/) {
    const preformed_stop& stop = at_prompt != 0 ? preformed_at_prompt : preformed_elsewhere;
    // The message is all the process can still do; its fate changes nothing.
    [[maybe_unused]] const auto ended =
        ::write(STDOUT_FILENO, stop.on_output.bytes, stop.on_output.size);
    [[maybe_unused]] const auto written =
        ::write(STDERR_FILENO, stop.on_error.bytes, stop.on_error.size);
    ::_exit(EXIT_FAILURE);
}

}  // namespace

waiting_at_prompt::waiting_at_prompt() { at_prompt = 1; }

waiting_at_prompt::~waiting_at_prompt() { at_prompt = 0; }

// A reader that went away (SIGPIPE) or an output past the file-size limit
// (SIGXFSZ) would otherwise kill the process without a word. Ignored, each
// surfaces as a failed write, which is reported. Interrupts and requests to
// terminate keep their default action.
//
// A signal mask is inherited: a parent that blocked SIGXCPU would hold the
// message back until the hard limit kills the process. So the signals met
// here are unblocked, once each has its action, so that one already pending
// meets that action and not the default.
void prepare_process(const stop_message& past_cpu_limit_at_prompt,
                     const stop_message& past_cpu_limit_elsewhere) {
    preformed_at_prompt = preform(past_cpu_limit_at_prompt);
    preformed_elsewhere = preform(past_cpu_limit_elsewhere);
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
