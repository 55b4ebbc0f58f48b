// How the process meets the signals of a POSIX system, and what its
// standard streams are.
#include "platform/posix/process.hpp"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/system_console.hpp"

namespace torvikan {
namespace {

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

}  // namespace

output_streams posix_output_streams() noexcept {
    return {.output_on_terminal = is_terminal(STDOUT_FILENO),
            .error_is_output = same_stream(STDOUT_FILENO, STDERR_FILENO)};
}

bool is_terminal(int fd) noexcept {
    termios settings{};
    return ::tcgetattr(fd, &settings) == 0;
}

// A reader that went away (SIGPIPE) would end the process with status 141
// rather than 1, and an output past the file-size limit (SIGXFSZ) would
// kill it without a word and with a core file. Ignored, each surfaces as a
// failed write (EPIPE, EFBIG), which ends the dialogue like any other.
void prepare_process() {
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

}  // namespace torvikan
