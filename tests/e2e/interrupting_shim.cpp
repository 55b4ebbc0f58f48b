// Preloaded into the program by the tests that interrupt it at chosen
// moments.
//
// It does what a debugger, a profiler or another preloaded library may do:
// install a signal handler without SA_RESTART, here for SIGUSR1, so that a
// signal makes the program's blocking read, write or pause return early
// with EINTR.
//
// With TORVIKAN_SIGXCPU_AFTER_WRITE=N in the environment, it also raises
// SIGXCPU the moment the program's Nth writev returns, as if the program
// passed its CPU time limit at exactly that point.
#include <dlfcn.h>
#include <sys/uio.h>

#include <csignal>
#include <cstdlib>

namespace {

void do_nothing(int /*signal*/) {}

[[gnu::constructor]] void install_handler_without_restart() {
    struct sigaction action {};
    action.sa_handler = do_nothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, nullptr);
}

long writes_before_sigxcpu() {
    const char* const setting = std::getenv("TORVIKAN_SIGXCPU_AFTER_WRITE");
    return setting == nullptr ? 0 : std::strtol(setting, nullptr, 10);
}

}  // namespace

extern "C" ssize_t writev(int fd, const iovec* pieces, int count) {
    using writev_call = ssize_t (*)(int, const iovec*, int);
    static const auto system_writev = reinterpret_cast<writev_call>(dlsym(RTLD_NEXT, "writev"));
    static long writes_left = writes_before_sigxcpu();
    const ssize_t written = system_writev(fd, pieces, count);
    if (writes_left > 0 && --writes_left == 0) {
        std::raise(SIGXCPU);
    }
    return written;
}
