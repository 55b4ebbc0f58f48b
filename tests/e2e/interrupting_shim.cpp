// Preloaded into the program by the tests that interrupt it at chosen
// moments.
//
// It does what a debugger, a profiler or another preloaded library may do:
// install a signal handler without SA_RESTART, here for SIGUSR1, so that a
// signal makes the program's blocking read, write or pause return early
// with EINTR.
#include <csignal>

namespace {

void do_nothing(int /*signal*/) {}

[[gnu::constructor]] void install_handler_without_restart() {
    struct sigaction action {};
    action.sa_handler = do_nothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace
